import { randomBytes } from "./crypto";

export const HISTORY_KEY_BYTES = 32;

export function newHistoryKey(): Uint8Array {
  return randomBytes(HISTORY_KEY_BYTES);
}
