// The shapes of the built-in emoji data, which the build writes from Unicode's emoji list and the
// CLDR annotations (ui/build-tools/emoji-data.ts) and the page imports as "virtual:velmor-emoji-data".

/** One 3D emoji of the catalogue. */
export interface EmojiRecord {
  /** Code points in lower-case hex joined by "_"; the 3D image's file name. */
  c: string;
  /** The emoji's characters, exactly the code points of `c`. */
  g: string;
  /** English name, the 3D item's label. */
  n: string;
  /** Lower-case keywords, sorted, unique, separated by single spaces. */
  k: string;
  /** Unicode emoji group. */
  grp: string;
}

export interface PickerGroup {
  id: string;
  label: string;
  icon: string;
  emoji: string[];
}

export interface AnimatedGroup {
  id: string;
  title: string;
  emoji: string[];
}

export interface EmojiData {
  EmojiDataset: EmojiRecord[];
  /** Emoji characters to English keyword text (the name, then other keywords), keys in code-point order. */
  emojiKeywords: Record<string, string>;
  /** File codes the web host serves as "/status/<code>.webp" and "/status/<code>.still.webp". */
  animatedEmojiCodes: string[];
  animatedEmojiGroups: AnimatedGroup[];
  pickerGroups: PickerGroup[];
}

/** Emoji code points as lower-case hex joined by "_". */
export function codePointsHex(text: string): string {
  return Array.from(text, (char) => char.codePointAt(0)!.toString(16)).join("_");
}

/** ":f3_" hex: 1 to 5 groups of 2 to 6 lower-case hex digits joined by "_". */
export const THREE_D_HEX = /^[0-9a-f]{2,6}(?:_[0-9a-f]{2,6}){0,4}$/;

/** The nine groups of the catalogue, in display order. */
export const CATALOGUE_GROUPS = [
  "Smileys & Emotion",
  "People & Body",
  "Animals & Nature",
  "Food & Drink",
  "Travel & Places",
  "Activities",
  "Objects",
  "Symbols",
  "Flags",
] as const;
