// Accessible labels of emoji values.
import { emojiKeywords } from "virtual:velmor-emoji-data";
import { translate } from "../i18n";
import { LEGACY_SHAPE_LABELS, parseEmojiCode, parseSymbolCode, threeDCharacters, type LegacyShape, type SymbolCode } from "./codes";
import { PALETTE_BY_COLOUR, SHAPE_BY_NAME } from "./symbols";

/** The colour's name and the shape's first word, with " · sparkling" when it glows. */
export function symbolLabel(symbol: SymbolCode): string {
  const palette = PALETTE_BY_COLOUR.get(symbol.colour);
  const word = SHAPE_BY_NAME.get(symbol.shape)?.words.split(" ")[0] ?? symbol.shape;
  const label = `${palette ? translate(palette.name) : symbol.colour} ${word}`;
  return symbol.glow ? `${label} · ${translate("sparkling")}` : label;
}

/** Keyword text of the emoji, else its characters. */
export function keywordLabel(emoji: string): string {
  return emojiKeywords[emoji] ?? emoji;
}

export function emojiLabel(value: string): string {
  const symbol = parseSymbolCode(value);
  if (symbol) return symbolLabel(symbol);
  const code = parseEmojiCode(value);
  return keywordLabel(code?.kind === "f3" ? threeDCharacters(code.hex) : value);
}

export function legacyShapeLabel(shape: LegacyShape): string {
  return translate(LEGACY_SHAPE_LABELS[shape]);
}
