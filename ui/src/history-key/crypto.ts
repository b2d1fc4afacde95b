// The Web Crypto steps shared by the history key's escrows, QR transfer and hand-off.

const ZERO_SALT = new Uint8Array(32);
const encoder = new TextEncoder();

const source = (bytes: Uint8Array) => bytes as Uint8Array<ArrayBuffer>;

export const utf8 = (text: string): Uint8Array => encoder.encode(text);

export function randomBytes(length: number): Uint8Array {
  return crypto.getRandomValues(new Uint8Array(length));
}

export function concatBytes(...parts: Uint8Array[]): Uint8Array {
  const joined = new Uint8Array(parts.reduce((total, part) => total + part.length, 0));
  let at = 0;
  for (const part of parts) {
    joined.set(part, at);
    at += part.length;
  }
  return joined;
}

/** Equal lengths and equal bytes, in a time that does not depend on where they differ. */
export function constantTimeEqual(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  let difference = 0;
  for (let at = 0; at < a.length; at += 1) difference |= (a[at] ?? 0) ^ (b[at] ?? 0);
  return difference === 0;
}

export async function sha256(...parts: Uint8Array[]): Promise<Uint8Array> {
  return new Uint8Array(await crypto.subtle.digest("SHA-256", source(concatBytes(...parts))));
}

/** An AES-256-GCM key by HKDF-SHA-256 of `input` (salt 32 zero bytes unless given). */
export async function hkdfAesKey(input: Uint8Array, info: string, salt: Uint8Array = ZERO_SALT): Promise<CryptoKey> {
  const base = await crypto.subtle.importKey("raw", source(input), "HKDF", false, ["deriveKey"]);
  return crypto.subtle.deriveKey(
    { name: "HKDF", hash: "SHA-256", salt: source(salt), info: source(utf8(info)) },
    base,
    { name: "AES-GCM", length: 256 },
    false,
    ["encrypt", "decrypt"],
  );
}

export const IV_BYTES = 12;

/** A fresh IV followed by the AES-GCM ciphertext and tag. */
export async function sealAesGcm(key: CryptoKey, plaintext: Uint8Array, additionalData?: Uint8Array): Promise<Uint8Array> {
  const iv = randomBytes(IV_BYTES);
  const params: AesGcmParams = { name: "AES-GCM", iv: source(iv) };
  if (additionalData) params.additionalData = source(additionalData);
  return concatBytes(iv, new Uint8Array(await crypto.subtle.encrypt(params, key, source(plaintext))));
}

/** Opens `sealAesGcm`'s bytes; fails with the platform's error when the key or data is wrong. */
export async function openAesGcm(key: CryptoKey, sealed: Uint8Array, additionalData?: Uint8Array): Promise<Uint8Array> {
  const params: AesGcmParams = { name: "AES-GCM", iv: source(sealed.slice(0, IV_BYTES)) };
  if (additionalData) params.additionalData = source(additionalData);
  return new Uint8Array(await crypto.subtle.decrypt(params, key, source(sealed.slice(IV_BYTES))));
}
