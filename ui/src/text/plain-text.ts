// A message text without its marks: for previews, quotes, notices and copying.

const SPOILER = /\|\|[^|\n]+\|\|/g;
const MARKS = [/`([^`\n]+)`/g, /\*\*([^*\n]+)\*\*/g, /__([^_\n]+)__/g, /~~([^~\n]+)~~/g, /\*([^*\n]+)\*/g];
const QUOTE_PREFIX = /^> ?/gm;
const EMOJI_3D = /:f3_([0-9a-f_]{2,29}):/g;
const SYMBOL = /:ssg?_[a-z0-9]+_[a-z]+:/g;
const SPARKLES = "✨";

/** The characters of a 3D emoji code's hex code points, or sparkles when they are none. */
function emoji3d(hex: string): string {
  try {
    const points = hex.split("_").map((part) => {
      if (part === "") throw new RangeError("empty code point");
      return parseInt(part, 16);
    });
    return String.fromCodePoint(...points);
  } catch {
    return SPARKLES;
  }
}

export function plainText(text: string): string {
  let plain = text.replace(SPOILER, "(spoiler)");
  for (const mark of MARKS) plain = plain.replace(mark, "$1");
  return plain
    .replace(QUOTE_PREFIX, "")
    .replace(EMOJI_3D, (_code, hex: string) => emoji3d(hex))
    .replace(SYMBOL, SPARKLES)
    .replace(/\s+/g, " ")
    .trim();
}
