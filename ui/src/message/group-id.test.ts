import { expect, test } from "vitest";
import { chatIdOf, groupIdOf } from "./group-id";

const CHAT = "0b7c2f0e-5a1d-4c3e-9f6a-2d8e1b4c7a90";

test("a chat id and its group id map both ways; upper case and stray hyphens are read", () => {
  const bytes = groupIdOf(CHAT);
  expect(Array.from(bytes.subarray(0, 4))).toEqual([0x0b, 0x7c, 0x2f, 0x0e]);
  expect(chatIdOf(bytes)).toBe(CHAT);
  expect(groupIdOf(CHAT.toUpperCase())).toEqual(bytes);
  expect(groupIdOf(CHAT.replace(/-/g, ""))).toEqual(bytes);
});

test.each(["0b7c2f0e-5a1d-4c3e-9f6a-2d8e1b4c7a9", `${CHAT}0`, "0b7c2f0e-5a1d-4c3e-9f6a-2d8e1b4c7a9g", ""])(
  "groupIdOf(%j) fails with bad uuid",
  (text) => {
    expect(() => groupIdOf(text)).toThrow("bad uuid");
  },
);

test("chatIdOf refuses a group id of another length", () => {
  expect(() => chatIdOf(new Uint8Array(15))).toThrow("bad uuid");
});
