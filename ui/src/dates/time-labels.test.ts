// Dates in Berlin, whose clocks go forward on 29 March 2026 and back on 25 October 2026.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { setLanguage } from "../i18n";
import { formatDayLabel, formatListTime, formatMessageTime, listTimeChangesAt, sameDay } from ".";

const zone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = "Europe/Berlin";
});
afterAll(() => {
  process.env.TZ = zone;
  setLanguage("en");
});

const at = (text: string) => new Date(text).getTime();
const NOW = at("2026-06-17T10:30:00+02:00"); // a Wednesday

describe("in English", () => {
  beforeAll(() => setLanguage("en"));

  it.each([
    ["earlier today", "2026-06-17T00:05:00+02:00", "00:05"],
    ["late yesterday", "2026-06-16T23:59:00+02:00", "Tue"],
    ["5 days ago", "2026-06-12T10:30:00+02:00", "Fri"],
    ["just under 6 days ago", "2026-06-11T10:31:00+02:00", "Thu"],
    ["7 days ago", "2026-06-10T10:30:00+02:00", "Jun 10"],
    ["another year", "2025-12-24T18:00:00+01:00", "Dec 24"],
  ])("list time %s", (_, time, label) => {
    expect(formatListTime(at(time), NOW)).toBe(label);
  });

  it.each([
    ["today", "2026-06-17T00:01:00+02:00", NOW, "Today"],
    ["yesterday", "2026-06-16T23:59:00+02:00", NOW, "Yesterday"],
    ["5 days ago", "2026-06-12T09:00:00+02:00", NOW, "Friday"],
    ["7 days ago", "2026-06-10T09:00:00+02:00", NOW, "June 10"],
    ["another year", "2025-06-17T09:00:00+02:00", NOW, "June 17, 2025"],
    ["the day before the clocks go forward", "2026-03-28T23:30:00+01:00", at("2026-03-29T23:30:00+02:00"), "Yesterday"],
    ["the day the clocks go back", "2026-10-25T00:30:00+02:00", at("2026-10-25T23:30:00+01:00"), "Today"],
    ["a week across the change", "2026-03-24T12:00:00+01:00", at("2026-03-31T00:30:00+02:00"), "March 24"],
  ])("day label %s", (_, time, now, label) => {
    expect(formatDayLabel(at(time), now)).toBe(label);
  });

  it("writes the time on a 24-hour clock with two digits each", () => {
    expect(formatMessageTime(at("2026-06-17T07:05:00+02:00"))).toBe("07:05");
    expect(formatMessageTime(at("2026-06-17T21:40:00+02:00"))).toBe("21:40");
  });

  it("compares local calendar dates", () => {
    expect(sameDay(at("2026-06-17T00:00:00+02:00"), at("2026-06-17T23:59:59+02:00"))).toBe(true);
    expect(sameDay(at("2026-06-16T23:59:59+02:00"), at("2026-06-17T00:00:00+02:00"))).toBe(false);
    // the same instant in UTC is a day apart here
    expect(sameDay(at("2026-06-16T23:30:00Z"), at("2026-06-16T20:00:00Z"))).toBe(false);
  });
});

describe("in Arabic", () => {
  beforeAll(() => setLanguage("ar"));

  it("uses the Arabic words and a 24-hour clock", () => {
    expect(formatDayLabel(at("2026-06-17T01:00:00+02:00"), NOW)).toBe("اليوم");
    expect(formatDayLabel(at("2026-06-16T01:00:00+02:00"), NOW)).toBe("أمس");
    const time = formatMessageTime(at("2026-06-17T21:40:00+02:00"));
    expect(time).toBe(new Intl.DateTimeFormat("ar", { hour: "2-digit", minute: "2-digit", hourCycle: "h23" }).format(at("2026-06-17T21:40:00+02:00")));
    expect(time).not.toMatch(/[AP]M|ص|م/);
  });
});

describe("when a list time may change", () => {
  beforeAll(() => setLanguage("en"));
  const MINUTE = 60_000;

  it.each([
    ["today's message: at midnight", "2026-06-17T00:05:00+02:00", NOW, "2026-06-18T00:00:00+02:00", true],
    ["a weekday: when six days have passed", "2026-06-11T10:31:00+02:00", NOW, "2026-06-17T10:31:00+02:00", true],
    ["an older one: at midnight, still its date", "2026-06-10T10:30:00+02:00", NOW, "2026-06-18T00:00:00+02:00", false],
    ["the day the clocks go forward: at its 23-hour midnight", "2026-03-29T09:00:00+02:00", at("2026-03-29T12:00:00+02:00"), "2026-03-30T00:00:00+02:00", true],
  ])("%s", (_, time, now, changes, differs) => {
    const ms = at(time);
    const until = listTimeChangesAt(ms, now);
    expect(until).toBe(at(changes));
    // The label holds over the whole span; at its end it may read otherwise.
    for (let t = now; t < until; t += 17 * MINUTE) expect(formatListTime(ms, t)).toBe(formatListTime(ms, now));
    expect(formatListTime(ms, until - 1)).toBe(formatListTime(ms, now));
    expect(formatListTime(ms, until) !== formatListTime(ms, now)).toBe(differs);
  });
});
