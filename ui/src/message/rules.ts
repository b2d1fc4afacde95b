// The value rules shared by message contents and archive entries.

export const MAX_TEXT_CHARS = 4096;
export const MAX_FILES = 10;
export const MAX_EMOJI = 30;
export const MAX_QUOTE_PART_CHARS = 1024;
export const MAX_RECEIPT_PROFILES = 5000;
export const EMOJI_CODE_PATTERN = /^[a-z0-9_]{2,32}$/;

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
const KEY_TEXT = /^[A-Za-z0-9_-]{43}$/;

export const isText = (value: unknown): value is string => typeof value === "string";
/** A lower-case UUID. */
export const isUuid = (value: unknown): value is string => isText(value) && UUID.test(value);
/** The base64url text of a 32-byte key. */
export const isKeyText = (value: unknown): value is string => isText(value) && KEY_TEXT.test(value);
export const isEmojiCode = (value: unknown): value is string => isText(value) && EMOJI_CODE_PATTERN.test(value);
/** A JSON object: not null and not a list. */
export const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
/** A time or count: a non-negative safe integer. */
export const isTime = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;
/** An integer from `low` to `high`. */
export const isIntegerIn = (value: unknown, low: number, high: number): value is number =>
  Number.isInteger(value) && (value as number) >= low && (value as number) <= high;
