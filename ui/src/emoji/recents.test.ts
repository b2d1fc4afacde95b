import { afterEach, describe, expect, it } from "vitest";
import { EmojiDataset } from "virtual:velmor-emoji-data";
import { offeredRecents } from "./offered-recents";
import { addRecentEmoji, clearRecentEmoji, getRecentEmoji } from "./recents";

afterEach(clearRecentEmoji);

describe("recent emoji", () => {
  it("keeps one copy of a value at the front and at most 40", () => {
    addRecentEmoji("😀");
    addRecentEmoji("🎉");
    addRecentEmoji("😀");
    expect(getRecentEmoji()).toEqual(["😀", "🎉"]);
    for (let at = 0; at < 41; at++) addRecentEmoji(`:f3_${(0x1f600 + at).toString(16)}:`);
    expect(getRecentEmoji()).toHaveLength(40);
    expect(getRecentEmoji()[0]).toBe(":f3_1f628:");
    expect(getRecentEmoji()).not.toContain("🎉");
  });

  it("offers only what the picker's own tabs offer", () => {
    const recents = ["😀", "✅", "🛡️", ":ssg_star_gold:", ":f3_1f600:", ":f3_2705:", ":f3_abcdef:", ":party:", "icon:crown:mint", "🦰"];
    const custom = [{ id: "p", label: "P", icon: null, items: [{ value: ":party:", label: ":party:", node: null }] }];
    expect(EmojiDataset.some((record) => record.c === "abcdef")).toBe(false);
    expect(offeredRecents(recents, { mode: "chat", builtins: true, custom })).toEqual([
      "😀", "✅", "🛡️", ":ssg_star_gold:", ":f3_1f600:", ":f3_2705:", ":party:", "🦰",
    ]);
    expect(offeredRecents(recents, { mode: "status", builtins: true, custom: [] })).toEqual(["😀", ":ssg_star_gold:", ":f3_1f600:"]);
    expect(offeredRecents(recents, { mode: "status", builtins: false, custom: [] })).toEqual(["😀"]);
  });
});
