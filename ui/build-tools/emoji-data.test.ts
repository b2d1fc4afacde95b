import { describe, expect, it } from "vitest";
import type { EmojiData } from "../src/emoji/dataset";
import { buildCheckedEmojiData, buildEmojiData, checkEmojiData, parseAnnotations, parseEmojiTest, readEmojiSources, type Curation } from "./emoji-data";

const EMOJI_TEST = `
# group: Smileys & Emotion
# subgroup: face-smiling
1F600                                                  ; fully-qualified     # 😀 E1.0 grinning face
263A FE0F                                              ; fully-qualified     # ☺️ E0.6 smiling face
263A                                                   ; unqualified         # ☺ E0.6 smiling face
# subgroup: heart
2764 FE0F                                              ; fully-qualified     # ❤️ E0.6 red heart
# group: People & Body
# subgroup: hand-fingers-open
1F44B                                                  ; fully-qualified     # 👋 E0.6 waving hand
1F44B 1F3FB                                            ; fully-qualified     # 👋🏻 E1.0 waving hand: light skin tone
# group: Component
# subgroup: hair-style
1F9B0                                                  ; fully-qualified     # 🦰 E11.0 red hair
# group: Symbols
# subgroup: alphanum
1F201                                                  ; fully-qualified     # 🈁 E0.6 Japanese “here” button
# group: Flags
# subgroup: flag
1F3F3 FE0F 200D 1F308                                  ; fully-qualified     # 🏳️‍🌈 E4.0 rainbow flag
# subgroup: country-flag
1F1FA 1F1F8                                            ; fully-qualified     # 🇺🇸 E2.0 flag: United States
# subgroup: subdivision-flag
1F3F4 E0067 E0062 E0065 E006E E0067 E007F              ; fully-qualified     # 🏴󠁧󠁢󠁥󠁮󠁧󠁿 E5.0 flag: England
`;

const ANNOTATIONS = parseAnnotations(
  {
    annotations: {
      annotations: {
        "😀": { default: ["face", "grin", "smile"] },
        "☺": { default: ["face", "relaxed", "smile"] },
        "🈁": { default: ["button", "here", "Japanese", "katakana"] },
        "🏳‍🌈": { default: ["pride", "rainbow"] },
      },
    },
  },
  { annotationsDerived: { annotations: { "👋": { default: ["hand", "wave", "waving"] }, "❤": { default: ["heart"] } } } },
);

const CURATION: Curation = {
  picker: [{ id: "smileys", label: "Smileys", icon: "😀", lead: ["❤️"], subgroups: ["face-smiling", "hand-fingers-open"] }],
  animated: [
    { id: "Smileys and emotions", title: "Smileys", lead: [], subgroups: ["face-smiling", "heart"] },
    { id: "Flags", title: "Flags", lead: ["😀"], subgroups: ["flag"] },
  ],
};

const build = (curation = CURATION) => buildEmojiData({ entries: parseEmojiTest(EMOJI_TEST), annotations: ANNOTATIONS, curation });

describe("emoji data build", () => {
  it("keeps the fully-qualified emoji of the nine groups without skin tones, country or subdivision flags", () => {
    const data = build();
    expect(data.EmojiDataset.map((record) => record.c)).toEqual(["1f600", "263a_fe0f", "2764_fe0f", "1f44b", "1f201", "1f3f3_fe0f_200d_1f308"]);
    expect(data.EmojiDataset[0]).toEqual({ c: "1f600", g: "😀", n: "grinning face", k: "face grin grinning smile", grp: "Smileys & Emotion" });
    // the name's words without their quotes, the keywords lower-cased; annotations found without FE0F
    expect(data.EmojiDataset.find((record) => record.c === "1f201")?.k).toBe("button here japanese katakana");
    expect(data.EmojiDataset.find((record) => record.c === "263a_fe0f")?.k).toBe("face relaxed smile smiling");
    expect(checkEmojiData(data)).toEqual([]);
  });

  it("writes keywords as the name then the other keywords, keys in code-point order", () => {
    const data = build();
    expect(Object.keys(data.emojiKeywords)).toEqual(["☺️", "❤️", "👋", "😀", "🏳️‍🌈"].sort((a, b) => a.codePointAt(0)! - b.codePointAt(0)!));
    expect(data.emojiKeywords["😀"]).toBe("grinning face grin smile");
    expect(data.emojiKeywords["👋"]).toBe("waving hand wave");
  });

  it("builds the curated groups: leading emoji first, then the subgroups, each animated emoji once", () => {
    const data = build();
    expect(data.pickerGroups).toEqual([{ id: "smileys", label: "Smileys", icon: "😀", emoji: ["❤️", "😀", "☺️", "👋"] }]);
    expect(data.animatedEmojiGroups.map((group) => group.emoji)).toEqual([["😀", "☺️", "❤️"], ["🏳️‍🌈"]]);
    expect(data.animatedEmojiCodes).toEqual(["1f600", "263a_fe0f", "2764_fe0f", "1f3f3_fe0f_200d_1f308"]);
  });

  it("takes a deployment's lists in place of the defaults", () => {
    const data = buildEmojiData({
      entries: parseEmojiTest(EMOJI_TEST),
      annotations: ANNOTATIONS,
      curation: CURATION,
      threeDCodes: new Set(["1f600"]),
      animatedCodes: new Set(["2764_fe0f"]),
    });
    expect(data.EmojiDataset.map((record) => record.c)).toEqual(["1f600"]);
    expect(data.animatedEmojiCodes).toEqual(["2764_fe0f"]);
  });

  it("fails on a curation that names what is not there", () => {
    expect(() => build({ ...CURATION, picker: [{ id: "x", lead: ["🇺🇸"], subgroups: [] }] })).toThrow(/leads with 🇺🇸/);
    expect(() => build({ ...CURATION, animated: [{ id: "x", lead: [], subgroups: ["no-such"] }] })).toThrow(/unknown subgroup "no-such"/);
  });

  it("reports every broken rule", () => {
    const good = build();
    const broken: EmojiData = {
      ...good,
      EmojiDataset: [
        { ...good.EmojiDataset[0]!, g: "😃" },
        { ...good.EmojiDataset[1]!, c: "263A_FE0F", g: "☺️" },
      ],
      emojiKeywords: { "😀": "grinning face", "☺️": "smiling face" },
      pickerGroups: [{ id: "smileys", label: "Smileys", icon: "😀", emoji: ["👋"] }],
    };
    expect(checkEmojiData(broken)).toEqual([
      "3D record 1f600: its characters are not its code points",
      "3D record 263A_FE0F: its characters are not its code points",
      "3D record 263A_FE0F: no valid 3D code",
      "keywords: ☺️ (263a_fe0f) is out of code-point order",
      'group "smileys": 👋 has no keywords',
      'group "Smileys and emotions": ❤️ has no keywords',
      'group "Flags": 🏳️‍🌈 has no keywords',
    ]);
  });

  it("builds the machine's data within its rules", () => {
    const data = buildCheckedEmojiData(readEmojiSources());
    expect(data.EmojiDataset.every((record) => record.c.length <= 26 && record.c.split("_").length <= 5)).toBe(true);
    expect(new Set(data.EmojiDataset.map((record) => record.grp)).size).toBe(9);
    expect(data.EmojiDataset.some((record) => /1f3f[b-f]/.test(record.c))).toBe(false);
    expect(data.pickerGroups.map((group) => group.id)).toEqual(["smileys", "people", "hearts", "nature", "food", "activity", "objects"]);
    expect(data.animatedEmojiGroups.map((group) => group.title)).toEqual([
      "Smileys", "People", "Animals & nature", "Food & drink", "Activities", "Travel", "Objects", "Symbols", "Flags",
    ]);
  });
});
