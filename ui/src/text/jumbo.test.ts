import { describe, expect, it } from "vitest";
import type { EmojiRef } from "../message";
import { emojiRenderer, jumboSize, type EmojiRenderer } from ".";

const drawing: EmojiRenderer = { ...emojiRenderer(), drawsCode: (name) => name.startsWith("ss_") || name.startsWith("f3_"), drawsCustom: true };
const party: EmojiRef = { c: "party", p: "00000000-0000-4000-8000-000000000001", i: "00000000-0000-4000-8000-000000000002" };

describe("jumbo emoji", () => {
  it.each([
    ["👍", 44],
    ["👍👍", 36],
    ["a👍", undefined],
    ["👍 :ss_star_gold: 🔥", 36],
    ["👍👍👍👍", undefined],
    ["🇸🇪", undefined],
    ["❤️", 44],
    ["👨‍👩‍👧", 44],
    [" 🔥 \n", 44],
    ["", undefined],
    ["1️⃣", undefined],
    [":party:", 44],
    [":party: :nope:", undefined],
  ])("%j with the emoji views: %s", (text, size) => {
    expect(jumboSize(text, [party], drawing)).toBe(size);
  });

  it.each([
    [":ss_star_gold:", undefined],
    [":party:", undefined],
    ["👍 :f3_1f44d:", undefined],
    ["👍 👍", 36],
  ])("%j before the emoji views exist: %s", (text, size) => {
    expect(jumboSize(text, [party], emojiRenderer())).toBe(size);
  });
});
