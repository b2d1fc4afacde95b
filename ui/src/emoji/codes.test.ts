import { describe, expect, it } from "vitest";
import { setLanguage } from "../i18n";
import { animatedFileCode, parseEmojiCode, parseLegacyStatusIcon, parseSymbolCode, threeDCode } from "./codes";
import { emojiLabel, legacyShapeLabel, symbolLabel } from "./labels";

describe("emoji codes", () => {
  it.each([
    ["☺ without its variation selector finds the code with it", "☺", "263a_fe0f"],
    ["☺️ with it", "☺️", "263a_fe0f"],
    ["😀", "😀", "1f600"],
    ["❤ without FE0F", "❤", "2764_fe0f"],
    ["🛡️ is not animated", "🛡️", null],
    ["plain text", "a", null],
  ])("animatedFileCode: %s", (_, emoji, code) => {
    expect(animatedFileCode(emoji)).toBe(code);
  });

  it.each([
    [":ss_star_gold:", { kind: "ss", symbol: { shape: "star", colour: "gold", glow: false } }],
    [":ssg_star_gold:", { kind: "ss", symbol: { shape: "star", colour: "gold", glow: true } }],
    [":ssg_cube_rainbow:", { kind: "ss", symbol: { shape: "cube", colour: "rainbow", glow: true } }],
    [":ss_star_plaid:", null],
    [":ss_square_gold:", null],
    [":ssx_star_gold:", null],
    ["icon:crown:mint", null],
    [":f3_1f600:", { kind: "f3", hex: "1f600" }],
    [":f3_1f3f3_fe0f_200d_1f308:", { kind: "f3", hex: "1f3f3_fe0f_200d_1f308" }],
    [":f3_10ffff:", { kind: "f3", hex: "10ffff" }],
    [":f3_110000:", null],
    [":f3_1F600:", null],
    [":f3_1:", null],
    [":f3_1f600_1f600_1f600_1f600_1f600_1f600:", null],
    [":party_cat:", null],
    ["😀", null],
  ])("parseEmojiCode(%s)", (value, code) => {
    expect(parseEmojiCode(value)).toEqual(code);
  });

  it("reads legacy icons as symbols without glow, but not as emoji codes", () => {
    expect(parseSymbolCode("icon:crown:mint")).toEqual({ shape: "crown", colour: "mint", glow: false });
    expect(parseSymbolCode("icon:cube:rainbow")).toEqual({ shape: "cube", colour: "rainbow", glow: false });
    expect(parseSymbolCode("icon:crown:mint:x")).toBeNull();
    expect(parseLegacyStatusIcon("icon:crown:mint")).toEqual({ shape: "crown", colour: "mint", glow: false });
    // only the legacy shapes and colours
    expect(parseLegacyStatusIcon("icon:cube:mint")).toBeNull();
    expect(parseLegacyStatusIcon("icon:crown:silver")).toBeNull();
    expect(threeDCode("1f600")).toBe(":f3_1f600:");
  });

  it.each([
    [":ss_star_gold:", "Gold star"],
    [":ssg_star_gold:", "Gold star · sparkling"],
    [":ss_northstar_rosegold:", "Rose gold north"],
    ["icon:crown:mint", "Mint crown"],
    [":f3_1f600:", "grinning face cheerful cheery grin happy laugh nice smile smiling teeth"],
    ["😀", "grinning face cheerful cheery grin happy laugh nice smile smiling teeth"],
    ["🦰", "🦰"],
    [":f3_41:", "A"],
    [":party:", ":party:"],
  ])("emojiLabel(%s)", (value, label) => {
    expect(emojiLabel(value)).toBe(label);
  });

  it("labels symbols and legacy shapes in Arabic", () => {
    setLanguage("ar");
    try {
      expect(symbolLabel({ shape: "star", colour: "gold", glow: true })).toBe("ذهبي star · متلألئ");
      expect(legacyShapeLabel("crown")).toBe("تاج");
    } finally {
      setLanguage("en");
    }
  });
});
