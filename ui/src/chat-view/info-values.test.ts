import { describe, expect, test } from "vitest";
import { autoDeleteChoice, autoDeleteOptions, customHoursPrefill, customHoursSeconds } from "./auto-delete";
import { MUTE_CHOICES, mutedUntilOf } from "./mute-choices";
import { reportBody } from "./report-reasons";

describe("auto-delete values", () => {
  test("the options keep their order; seconds map to a preset or Custom", () => {
    expect(autoDeleteOptions.map((option) => option.value)).toEqual(["0", "86400", "604800", "2592000", "custom"]);
    expect([0, 86400, 604800, 2592000, 7200, 1].map(autoDeleteChoice)).toEqual(["0", "86400", "604800", "2592000", "custom", "custom"]);
  });

  test.each([
    ["1", 3600],
    [" 24 ", 86_400],
    ["8760", 31_536_000],
    ["1.5", null],
    ["0", null],
    ["8761", null],
    ["", null],
    ["1e3", null],
    ["٥", null],
  ])("hours %j give %s seconds", (typed, seconds) => {
    expect(customHoursSeconds(typed)).toBe(seconds);
  });

  test.each([
    [0, ""],
    [5400, "2"],
    [31_536_000, "8760"],
  ])("the custom form starts from %i seconds as %j", (seconds, shown) => {
    expect(customHoursPrefill(seconds)).toBe(shown);
  });
});

describe("mute values", () => {
  test("the choices in order, each from now, Always as the last day of 9999", () => {
    const now = Date.parse("2026-01-01T00:00:00.000Z");
    expect(MUTE_CHOICES.map((choice) => [choice.value, mutedUntilOf(choice.value, now)])).toEqual([
      ["3600", "2026-01-01T01:00:00.000Z"],
      ["28800", "2026-01-01T08:00:00.000Z"],
      ["604800", "2026-01-08T00:00:00.000Z"],
      ["always", "9999-12-31T00:00:00.000Z"],
    ]);
  });
});

describe("report body", () => {
  test.each([
    ["  spam link  ", { message: "spam link" }],
    ["   ", {}],
    ["", {}],
    [` ${"x".repeat(600)} `, { message: "x".repeat(500) }],
  ])("the message %j", (typed, extra) => {
    expect(reportBody("u1", "spam", false, typed)).toEqual({ userId: "u1", reason: "spam", block: false, ...extra });
  });
});
