// The safety number's digits: 30 per user from the signature keys of the user's registered
// devices, 5200 rounds of SHA-512; the half of the smaller user id first.
import { createSHA512, type IHasher } from "hash-wasm";

export const SAFETY_ROUNDS = 5200;
const GROUPS = 6;
const GROUP_BYTES = 5;
const GROUP_MODULUS = 100_000n;

export interface SafetyKeys {
  userId: string;
  keys: readonly Uint8Array[];
}

/** Byte order: the first differing byte decides; a prefix comes before the longer string. */
export function compareBytes(a: Uint8Array, b: Uint8Array): number {
  const shorter = Math.min(a.length, b.length);
  for (let at = 0; at < shorter; at += 1) {
    if (a[at] !== b[at]) return a[at]! - b[at]!;
  }
  return a.length - b.length;
}

function concat(parts: readonly Uint8Array[]): Uint8Array {
  const joined = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    joined.set(part, at);
    at += part.length;
  }
  return joined;
}

let sha512: Promise<IHasher> | undefined;

/** The user's 30 digits: 5200 rounds of SHA-512 over the sorted keys and the user id. */
export async function userSafetyDigits(userId: string, keys: readonly Uint8Array[]): Promise<string> {
  const hasher = await (sha512 ??= createSHA512());
  const sorted = concat([...keys].sort(compareBytes));
  let x = concat([new Uint8Array([0x00, 0x01]), sorted, new TextEncoder().encode(userId)]);
  for (let round = 0; round < SAFETY_ROUNDS; round += 1) {
    hasher.init();
    hasher.update(x);
    hasher.update(sorted);
    x = hasher.digest("binary");
  }
  let digits = "";
  for (let group = 0; group < GROUPS; group += 1) {
    let value = 0n;
    for (const byte of x.subarray(group * GROUP_BYTES, (group + 1) * GROUP_BYTES)) value = (value << 8n) | BigInt(byte);
    digits += (value % GROUP_MODULUS).toString().padStart(5, "0");
  }
  return digits;
}

/** The 60 digits both users see: the half of the smaller user id first. */
export async function safetyNumber(a: SafetyKeys, b: SafetyKeys): Promise<string> {
  const [first, second] = a.userId < b.userId ? [a, b] : [b, a];
  const halves = await Promise.all([userSafetyDigits(first.userId, first.keys), userSafetyDigits(second.userId, second.keys)]);
  return halves.join("");
}
