// The one rule of what an emoji status may be, shared by the page and the local service: one emoji
// of the animated set, a symbol code, a catalogue 3D code, or a legacy "icon:" value; never a
// blocked look-alike of the service's own marks, a custom code or free text. No imports, so the
// service can load this file as it stands.

/** The data the rule checks against. */
export interface StatusCatalogue {
  /** Animated file codes ("/status/<code>.webp"). */
  animatedCodes: ReadonlySet<string>;
  /** The 3D catalogue's `c` codes. */
  threeDCodes: ReadonlySet<string>;
  symbolShapes: ReadonlySet<string>;
  symbolColours: ReadonlySet<string>;
}

/** File codes (without "fe0f") of the emoji that look like the service's own marks. */
export const STATUS_BLOCKED_CODES: ReadonlySet<string> = new Set(["2705", "2611", "2714", "1f6e1", "1f530", "1f4a0", "1f6c2"]);
export const LEGACY_SHAPE_NAMES = ["star", "crown", "diamond", "flame", "heart", "bolt", "sparkle", "rocket"] as const;
export const LEGACY_COLOUR_NAMES = ["gold", "mint", "sky", "violet", "coral", "amber", "rose", "teal"] as const;
/** The longest 3D `c` a status may carry. */
const MAX_STATUS_THREE_D = 27;

const SYMBOL_CODE = /^:ssg?_([a-z0-9]+)_([a-z]+):$/;
const THREE_D_CODE = /^:f3_([0-9a-f]{2,6}(?:_[0-9a-f]{2,6}){0,4}):$/;
const LEGACY_ICON = /^icon:([a-z0-9]+):([a-z]+)$/;

export const withoutVariationSelectors = (code: string): string =>
  code
    .split("_")
    .filter((part) => part !== "fe0f")
    .join("_");

const hexOf = (text: string) => Array.from(text, (char) => char.codePointAt(0)!.toString(16)).join("_");

/** The animated file code of the emoji as written, without or with its variation selector. */
export function animatedCodeOf(emoji: string, animatedCodes: ReadonlySet<string>): string | null {
  const code = hexOf(emoji);
  if (animatedCodes.has(code)) return code;
  const plain = withoutVariationSelectors(code);
  if (animatedCodes.has(plain)) return plain;
  const qualified = `${plain}_fe0f`;
  return animatedCodes.has(qualified) ? qualified : null;
}

const isBlocked = (code: string) => STATUS_BLOCKED_CODES.has(withoutVariationSelectors(code));
const includes = (list: readonly string[], value: string) => list.includes(value);

export function statusAccepted(value: string, catalogue: StatusCatalogue): boolean {
  const symbol = SYMBOL_CODE.exec(value);
  if (symbol) return catalogue.symbolShapes.has(symbol[1]!) && catalogue.symbolColours.has(symbol[2]!);
  const threeD = THREE_D_CODE.exec(value);
  if (threeD) {
    const hex = threeD[1]!;
    return catalogue.threeDCodes.has(hex) && hex.length <= MAX_STATUS_THREE_D && !isBlocked(hex);
  }
  const legacy = LEGACY_ICON.exec(value);
  if (legacy) return includes(LEGACY_SHAPE_NAMES, legacy[1]!) && includes(LEGACY_COLOUR_NAMES, legacy[2]!);
  const code = animatedCodeOf(value, catalogue.animatedCodes);
  return code !== null && !isBlocked(code);
}
