import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import * as sessions from "../account-security/sessions";
import { formatDate } from "../dates";
import { DEVICES_REFRESH_INTERVAL, DevicesPane } from "./DevicesPane";

vi.mock("../account-security/sessions", () => ({
  listSessions: vi.fn(),
  listSessionEvents: vi.fn(),
  deleteSession: vi.fn(),
  setSessionTtl: vi.fn(),
  terminateOtherSessions: vi.fn(),
}));

const THIS_DEVICE = { id: "s1", deviceName: "Laptop", platform: "linux", appVersion: "0.1.13", createdAt: "2026-12-01T10:00:00Z", lastActive: "today", confirmed: true, current: true, needsAnswer: false } as const;

beforeEach(() => {
  vi.useFakeTimers();
  vi.mocked(sessions.listSessions).mockResolvedValue([THIS_DEVICE]);
  vi.mocked(sessions.listSessionEvents).mockResolvedValue([]);
});
afterEach(() => {
  vi.useRealTimers();
});

it("reads the lists every 10 s while open, ignores a failed timed read, and stops when closed", async () => {
  const { unmount } = render(<DevicesPane ttlDays={90} confirmed userId="u1" />);
  await act(async () => undefined);
  expect(sessions.listSessions).toHaveBeenCalledTimes(1);
  expect(screen.getByText("Laptop")).toBeTruthy();

  vi.mocked(sessions.listSessions).mockRejectedValueOnce(new Error("offline"));
  await act(async () => vi.advanceTimersByTime(DEVICES_REFRESH_INTERVAL));
  expect(sessions.listSessions).toHaveBeenCalledTimes(2);
  expect(screen.queryByRole("alert")).toBeNull();
  expect(screen.getByText("Laptop")).toBeTruthy();

  await act(async () => vi.advanceTimersByTime(DEVICES_REFRESH_INTERVAL));
  expect(sessions.listSessions).toHaveBeenCalledTimes(3);
  expect(sessions.listSessionEvents).toHaveBeenCalledTimes(2);
  unmount();
  await act(async () => vi.advanceTimersByTime(3 * DEVICES_REFRESH_INTERVAL));
  expect(sessions.listSessions).toHaveBeenCalledTimes(3);
});

it("shows a failed first read", async () => {
  vi.mocked(sessions.listSessions).mockRejectedValueOnce(new Error("The service is down."));
  render(<DevicesPane ttlDays={90} confirmed userId="u1" />);
  await act(async () => undefined);
  expect(screen.getByRole("alert").textContent).toBe("The service is down.");
});

it.each([
  ["linux", "0.1.14", "linux · 0.1.14 · added "],
  ["", "0.1.14", "0.1.14 · added "],
  ["linux", "", "linux · added "],
  ["", "", "added "],
])("a device's line holds only the parts it has: %o and %o", async (platform, appVersion, line) => {
  const other = { ...THIS_DEVICE, id: "s2", deviceName: "Tablet", current: false, platform, appVersion };
  vi.mocked(sessions.listSessions).mockResolvedValue([{ ...THIS_DEVICE, platform, appVersion }, other]);
  render(<DevicesPane ttlDays={90} confirmed userId="u1" />);
  await act(async () => undefined);
  const device = (name: string) => screen.getByText(name).closest(".tw-device")!.querySelector(":scope > .tw-settings-muted")!.textContent;
  expect(device("Tablet")).toBe(line + formatDate(Date.parse(other.createdAt)));
  expect(device("Laptop")).toBe(line.replace(/( · )?added $/, ""));
});
