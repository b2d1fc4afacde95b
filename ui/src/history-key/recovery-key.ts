// The recovery key: 20 random bytes written in Crockford's base32 as 8 groups of 4 symbols.
import { randomBytes } from "./crypto";

export const RECOVERY_KEY_ALPHABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
const KEY_BYTES = 20;
const SYMBOLS = 32;

export function recoveryKeyText(bytes: Uint8Array): string {
  let symbols = "";
  let bits = 0;
  let value = 0;
  for (const byte of bytes) {
    value = (value << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      symbols += RECOVERY_KEY_ALPHABET.charAt((value >> bits) & 31);
    }
    value &= (1 << bits) - 1;
  }
  return symbols.match(/.{1,4}/g)?.join("-") ?? "";
}

export function makeRecoveryKey(): string {
  return recoveryKeyText(randomBytes(KEY_BYTES));
}

/** The 20 key bytes of a typed recovery key, forgiving case, spaces, "-" and the look-alikes O, I, L; else null. */
export function parseRecoveryKey(text: string): Uint8Array | null {
  const symbols = text
    .toUpperCase()
    .replace(/[\s-]/g, "")
    .replace(/O/g, "0")
    .replace(/[IL]/g, "1");
  if (symbols.length !== SYMBOLS) return null;
  const bytes = new Uint8Array(KEY_BYTES);
  let bits = 0;
  let value = 0;
  let at = 0;
  for (const symbol of symbols) {
    const digit = RECOVERY_KEY_ALPHABET.indexOf(symbol);
    if (digit < 0) return null;
    value = (value << 5) | digit;
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      bytes[at++] = (value >> bits) & 0xff;
      value &= (1 << bits) - 1;
    }
  }
  return bytes;
}
