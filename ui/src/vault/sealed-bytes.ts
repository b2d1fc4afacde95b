// The vault keeps a sealing as one byte array: the 12-byte IV, then the ciphertext with its tag.
import { IV_BYTES, seal, unseal } from "../crypto/sealing";

export { isBytes } from "../crypto/sealing";

export async function sealBytes(key: CryptoKey, label: string, plain: Uint8Array): Promise<Uint8Array> {
  const { iv, ct } = await seal(key, label, plain);
  const joined = new Uint8Array(iv.length + ct.length);
  joined.set(iv);
  joined.set(ct, iv.length);
  return joined;
}

export function unsealBytes(key: CryptoKey, label: string, joined: Uint8Array): Promise<Uint8Array> {
  return unseal(key, label, { iv: joined.slice(0, IV_BYTES), ct: joined.slice(IV_BYTES) });
}

/** Whether two byte arrays hold the same bytes; compared four at a time where both are aligned. */
export function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  let at = 0;
  if (a.byteOffset % 4 === 0 && b.byteOffset % 4 === 0) {
    const words = a.length >> 2;
    const wordsA = new Uint32Array(a.buffer, a.byteOffset, words);
    const wordsB = new Uint32Array(b.buffer, b.byteOffset, words);
    for (let word = 0; word < words; word += 1) if (wordsA[word] !== wordsB[word]) return false;
    at = words << 2;
  }
  for (; at < a.length; at += 1) if (a[at] !== b[at]) return false;
  return true;
}
