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
