// The open state at pinned instants; the device's own zone is pinned too, for the refused-zone case.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BusinessCard } from "./card";
import { localDayMinutes, openState } from "./open-state";

const BERLIN_MONDAY: BusinessCard = {
  hours: [
    { day: 1, open: "14:00", close: "18:00" },
    { day: 1, open: "09:00", close: "12:00" },
  ],
  timezone: "Europe/Berlin",
};
const withHours = (hours: BusinessCard["hours"], timezone = "Europe/Berlin"): BusinessCard => ({ hours, timezone });
/** 2026-03-02 is a Monday; Berlin is UTC+1 then. */
const at = (iso: string) => new Date(iso);

describe("openState", () => {
  const deviceZone = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = "Asia/Tokyo";
  });
  afterAll(() => {
    process.env.TZ = deviceZone;
  });

  it.each([
    ["Monday 12:30: closed, opens Monday 14:00", BERLIN_MONDAY, "2026-03-02T11:30:00Z", { open: false, next: { day: 1, at: "14:00" } }],
    ["Monday 10:00: open until 12:00", BERLIN_MONDAY, "2026-03-02T09:00:00Z", { open: true, until: "12:00" }],
    ["Monday 09:00 opens the period", BERLIN_MONDAY, "2026-03-02T08:00:00Z", { open: true, until: "12:00" }],
    ["Monday 12:00 closes it", BERLIN_MONDAY, "2026-03-02T11:00:00Z", { open: false, next: { day: 1, at: "14:00" } }],
    ["Monday 19:00, no other day: Monday a week later", BERLIN_MONDAY, "2026-03-02T18:00:00Z", { open: false, next: { day: 1, at: "09:00" } }],
    [
      "Monday 19:00, with Thursday and Wednesday: Wednesday's earliest",
      withHours([...BERLIN_MONDAY.hours, { day: 4, open: "08:00", close: "09:00" }, { day: 3, open: "11:00", close: "12:00" }, { day: 3, open: "10:00", close: "11:00" }]),
      "2026-03-02T18:00:00Z",
      { open: false, next: { day: 3, at: "10:00" } },
    ],
    ["Saturday 23:00 wraps to Monday", BERLIN_MONDAY, "2026-03-07T22:00:00Z", { open: false, next: { day: 1, at: "09:00" } }],
    ["22:00-02:00 at 23:00 is not open, but opens at 22:00 a week later", withHours([{ day: 1, open: "22:00", close: "02:00" }]), "2026-03-02T22:00:00Z", { open: false, next: { day: 1, at: "22:00" } }],
    ["22:00-02:00 at 21:00 opens today at 22:00", withHours([{ day: 1, open: "22:00", close: "02:00" }]), "2026-03-02T20:00:00Z", { open: false, next: { day: 1, at: "22:00" } }],
    ["a period closing at its opening is never open", withHours([{ day: 1, open: "10:00", close: "10:00" }]), "2026-03-02T09:00:00Z", { open: false, next: { day: 1, at: "10:00" } }],
    ["times that are not HH:MM are never open nor a next opening", withHours([{ day: 1, open: "9:00", close: "18:00" }, { day: 1, open: "09:00", close: "24:00" }]), "2026-03-02T09:00:00Z", { open: false }],
    ["Asia/Kathmandu (+5:45) at 09:00 its Monday", withHours([{ day: 1, open: "09:00", close: "10:00" }], "Asia/Kathmandu"), "2026-03-02T03:15:00Z", { open: true, until: "10:00" }],
    ["Asia/Kathmandu at 08:59", withHours([{ day: 1, open: "09:00", close: "10:00" }], "Asia/Kathmandu"), "2026-03-02T03:14:00Z", { open: false, next: { day: 1, at: "09:00" } }],
    ["just after midnight reads 00:00", withHours([{ day: 1, open: "00:00", close: "00:30" }]), "2026-03-01T23:00:30Z", { open: true, until: "00:30" }],
    ["Sunday the clocks go forward: 01:00 UTC is 03:00 in Berlin", withHours([{ day: 0, open: "03:00", close: "04:00" }]), "2026-03-29T01:00:00Z", { open: true, until: "04:00" }],
    ["Sunday the clocks go back: 01:30 UTC is 02:30 in Berlin", withHours([{ day: 0, open: "02:00", close: "03:00" }]), "2026-10-25T01:30:00Z", { open: true, until: "03:00" }],
    ["a zone Intl refuses: the device's time (Tokyo, Monday 10:00)", withHours([{ day: 1, open: "10:00", close: "11:00" }], "Mars/Olympus"), "2026-03-02T01:00:00Z", { open: true, until: "11:00" }],
    ["UTC", withHours([{ day: 1, open: "10:00", close: "11:00" }], "UTC"), "2026-03-02T10:59:00Z", { open: true, until: "11:00" }],
  ] as const)("%s", (_, card, instant, state) => {
    expect(openState(card, at(instant))).toEqual(state);
  });

  it("is none without hours or without a card", () => {
    expect(openState(withHours([]), at("2026-03-02T09:00:00Z"))).toBeNull();
    expect(openState(null)).toBeNull();
  });

  it("reads day and minutes in the zone, hour 00 after midnight", () => {
    expect(localDayMinutes(at("2026-03-01T23:00:30Z"), "Europe/Berlin")).toEqual({ day: 1, minutes: 0 });
    expect(localDayMinutes(at("2026-03-02T18:14:00Z"), "Asia/Kathmandu")).toEqual({ day: 1, minutes: 1439 });
    expect(localDayMinutes(at("2026-03-02T18:15:00Z"), "Asia/Kathmandu")).toEqual({ day: 2, minutes: 0 });
    expect(localDayMinutes(at("2026-03-01T15:30:00Z"), "Not a zone")).toEqual({ day: 1, minutes: 30 });
  });
});
