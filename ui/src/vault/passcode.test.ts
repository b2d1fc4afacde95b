import { describe, expect, it } from "vitest";
import { backoffSeconds, passcodeAcceptable } from "./passcode";

describe("passcodeAcceptable", () => {
  it.each([
    ["1234", true],
    ["12345", true],
    ["abcdef", true],
    ["１２３４５６", true],
    ["123", false],
    ["abcde", false],
    ["1234a", false],
    ["１２３４", false],
    ["", false],
  ])("%j → %s", (text, acceptable) => {
    expect(passcodeAcceptable(text)).toBe(acceptable);
  });
});

it("waits nothing for two failures, then 30 s doubling up to an hour", () => {
  const waits = Array.from({ length: 13 }, (_, n) => backoffSeconds(n));
  expect(waits).toEqual([0, 0, 0, 30, 60, 120, 240, 480, 960, 1920, 3600, 3600, 3600]);
});
