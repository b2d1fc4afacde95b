import { expect, it } from "vitest";
import { keyInGroups } from "./key-groups";

it.each([
  ["JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP", "JBSW Y3DP EHPK 3PXP JBSW Y3DP EHPK 3PXP"],
  ["ABCDEFGHIJ", "ABCD EFGH IJ"],
  ["ABCD", "ABCD"],
  ["", ""],
])("%j reads %j", (secret, shown) => {
  expect(keyInGroups(secret)).toBe(shown);
});
