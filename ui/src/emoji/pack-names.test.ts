import { describe, expect, it } from "vitest";
import { cleanTypedName, freeItemName, itemNameOfFile } from "./pack-names";

describe("custom emoji names", () => {
  it.each([
    ["Party Cat.png", "party_cat"],
    ["party-cat.webp", "party_cat"],
    ["my.cat.photo.jpeg", "my_cat_photo"],
    ["__Hello__World__.png", "hello__world"],
    ["x.png", "emoji"],
    ["!!!.webp", "emoji"],
    [".png", "emoji"],
    [`${"a".repeat(40)}.png`, "a".repeat(28)],
    ["Ünïcode ❤ name.png", "n_code_name"],
  ])("a file %s gives %s", (file, name) => {
    expect(itemNameOfFile(file)).toBe(name);
  });

  it("appends the first free number, shortening the base to stay within 32 characters", () => {
    expect(freeItemName("cat", new Set())).toBe("cat");
    expect(freeItemName("cat", new Set(["cat", "cat_2"]))).toBe("cat_3");
    const long = "b".repeat(32);
    expect(freeItemName(long, new Set([long]))).toBe(`${"b".repeat(30)}_2`);
    const taken = new Set([long, ...Array.from({ length: 998 }, (_, index) => `${long.slice(0, 32 - `_${index + 2}`.length)}_${index + 2}`)]);
    const thousandth = freeItemName(long, taken);
    expect(thousandth).toBe(`${"b".repeat(27)}_1000`);
    expect(thousandth).toHaveLength(32);
  });

  it.each([
    ["Cool Cat", "coolcat"],
    ["a-b_c!9", "ab_c9"],
    ["ÄÖ", ""],
  ])("typing %s keeps %s", (typed, kept) => {
    expect(cleanTypedName(typed)).toBe(kept);
  });
});
