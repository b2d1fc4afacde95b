import { expect, it } from "vitest";
import { cleanUsername, isValidUsername } from "./username";

it.each([
  ["alice", "alice", true],
  ["@alice", "alice", true],
  ["  @bob_1  ", "bob_1", true],
  ["@@alice", "@alice", false],
  ["ab", "ab", false],
  ["a".repeat(32), "a".repeat(32), true],
  ["a".repeat(33), "a".repeat(33), false],
  ["al ice", "al ice", false],
  ["alïce", "alïce", false],
  ["", "", false],
])("%j cleans to %j (valid: %s)", (typed, cleaned, valid) => {
  expect(cleanUsername(typed)).toBe(cleaned);
  expect(isValidUsername(cleanUsername(typed))).toBe(valid);
});
