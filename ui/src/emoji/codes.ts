// Emoji values and their codes: animated file codes, symbol codes ":ss_<shape>_<colour>:" and
// ":ssg_…:" (glowing), legacy status icons "icon:<shape>:<colour>", 3D codes ":f3_<hex>:".
import { animatedEmojiCodes } from "virtual:velmor-emoji-data";
import { codePointsHex, THREE_D_HEX } from "./dataset";
import { animatedCodeOf, LEGACY_COLOUR_NAMES, STATUS_BLOCKED_CODES, withoutVariationSelectors } from "./status-rule";
import { PALETTE_BY_COLOUR, SHAPE_BY_NAME, type PaletteColour } from "./symbols";
import { textTable } from "../i18n";

export interface SymbolCode {
  shape: string;
  colour: PaletteColour;
  glow: boolean;
}

export type EmojiCode = { kind: "ss"; symbol: SymbolCode } | { kind: "f3"; hex: string };

const SYMBOL_CODE = /^:(ssg?)_([a-z0-9]+)_([a-z]+):$/;
const THREE_D_CODE = /^:f3_([0-9a-f]{2,6}(?:_[0-9a-f]{2,6}){0,4}):$/;
const MAX_CODE_POINT = 0x10ffff;

/** The emoji's file code on the web host ("/status/<code>.webp"), or null when it has none. */
export function animatedFileCode(emoji: string): string | null {
  return animatedCodeOf(emoji, animatedEmojiCodes);
}

const isColour = (colour: string): colour is PaletteColour => PALETTE_BY_COLOUR.has(colour);

/** A symbol code, or a legacy status icon (never glowing). */
export function parseSymbolCode(value: string): SymbolCode | null {
  const code = SYMBOL_CODE.exec(value);
  if (code) {
    const [, prefix, shape, colour] = code as unknown as [string, string, string, string];
    return SHAPE_BY_NAME.has(shape) && isColour(colour) ? { shape, colour, glow: prefix === "ssg" } : null;
  }
  return parseLegacyStatusIcon(value, [...SHAPE_BY_NAME.keys()], [...PALETTE_BY_COLOUR.keys()]);
}

/** The hex of a 3D code, when each of its code points is at most 10FFFF. */
function threeDHex(value: string): string | null {
  const code = THREE_D_CODE.exec(value);
  if (!code) return null;
  const hex = code[1]!;
  return hex.split("_").every((part) => Number.parseInt(part, 16) <= MAX_CODE_POINT) ? hex : null;
}

/** A symbol or 3D emoji code; legacy icons are not emoji codes. */
export function parseEmojiCode(value: string): EmojiCode | null {
  if (/^:ssg?_/.test(value)) {
    const symbol = parseSymbolCode(value);
    return symbol ? { kind: "ss", symbol } : null;
  }
  const hex = threeDHex(value);
  return hex ? { kind: "f3", hex } : null;
}

export function threeDCode(hex: string): string {
  return `:f3_${hex}:`;
}

/** The characters of a 3D hex, each group a code point. */
export function threeDCharacters(hex: string): string {
  return String.fromCodePoint(...hex.split("_").map((part) => Number.parseInt(part, 16)));
}

export function isThreeDHex(hex: string): boolean {
  return THREE_D_HEX.test(hex);
}

export const LEGACY_SHAPE_LABELS = textTable({
  star: "Star",
  crown: "Crown",
  diamond: "Diamond",
  flame: "Flame",
  heart: "Heart",
  bolt: "Bolt",
  sparkle: "Sparkle",
  rocket: "Rocket",
} as const);

export type LegacyShape = keyof typeof LEGACY_SHAPE_LABELS;

export const LEGACY_STATUS_SHAPES = Object.keys(LEGACY_SHAPE_LABELS) as LegacyShape[];
export const LEGACY_STATUS_COLOURS: readonly PaletteColour[] = LEGACY_COLOUR_NAMES;

/** "icon:<shape>:<colour>" with a shape and colour of the given lists (by default the legacy ones). */
export function parseLegacyStatusIcon(
  value: string,
  shapes: readonly string[] = LEGACY_STATUS_SHAPES,
  colours: readonly string[] = LEGACY_STATUS_COLOURS,
): SymbolCode | null {
  const parts = value.split(":");
  if (parts.length !== 3 || parts[0] !== "icon") return null;
  const [, shape, colour] = parts as [string, string, string];
  return shapes.includes(shape) && colours.includes(colour) && isColour(colour) ? { shape, colour, glow: false } : null;
}

/** Emoji an emoji status may not show: they look like the service's own marks. */
export const STATUS_BLOCKED_EMOJI = ["✅", "☑️", "✔️", "🛡️", "🔰", "💠", "🛂"] as const;
export { STATUS_BLOCKED_CODES };

/** Whether an emoji is one of the blocked ones, with or without its variation selector. */
export function isStatusBlockedEmoji(emoji: string): boolean {
  return STATUS_BLOCKED_CODES.has(withoutVariationSelectors(codePointsHex(emoji)));
}

/** Whether a catalogue record may not be offered as a status: a blocked emoji, or a `c` above 27 characters. */
export function isStatusBlockedRecord(c: string): boolean {
  return c.length > 27 || STATUS_BLOCKED_CODES.has(withoutVariationSelectors(c));
}
