// Emoji codes in text: a name of 2 to 32 characters of [a-z0-9_] between colons.

/** Every emoji code; the name is the first group. */
export const EMOJI_CODE = /:([a-z0-9_]{2,32}):/g;

const PICTOGRAPHIC = /^\p{Extended_Pictographic}/u;
const graphemes = new Intl.Segmenter(undefined, { granularity: "grapheme" });

/** The text's grapheme clusters, blank ones left out. */
export function visibleClusters(text: string): string[] {
  return [...graphemes.segment(text)].map((part) => part.segment).filter((cluster) => cluster.trim() !== "");
}

/** A cluster that is an emoji picture: its first code point is Extended_Pictographic. */
export const isPictographic = (cluster: string): boolean => PICTOGRAPHIC.test(cluster);
