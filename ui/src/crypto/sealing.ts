// AES-256-GCM sealing under keys that never leave Web Crypto: a fresh 12-byte IV for every sealing
// and a label as additional data, so a sealed record opens only in the place it was made for.
// Keys come either from raw bytes or by HKDF-SHA-256 from a secret (salt 32 zero bytes unless given).

export const IV_BYTES = 12;
const HKDF_SALT = new Uint8Array(32);
const AES_GCM = { name: "AES-GCM", length: 256 } as const;
const encoder = new TextEncoder();

export interface Sealed {
  iv: Uint8Array;
  ct: Uint8Array;
}

/** A byte array, also one made in another realm (as a structured clone from storage may be). */
export const isBytes = (value: unknown): value is Uint8Array =>
  Object.prototype.toString.call(value) === "[object Uint8Array]";

/** The bytes as Web Crypto takes them: the same array unless it lies on a shared buffer. */
function plainBuffer(bytes: Uint8Array): Uint8Array<ArrayBuffer> {
  return bytes.buffer instanceof ArrayBuffer ? (bytes as Uint8Array<ArrayBuffer>) : new Uint8Array(bytes);
}

/** Imports 32 raw bytes as a non-extractable AES-256-GCM key; the caller zeroes its bytes. */
export function importAesKey(raw: Uint8Array): Promise<CryptoKey> {
  return crypto.subtle.importKey("raw", plainBuffer(raw), AES_GCM, false, ["encrypt", "decrypt"]);
}

const hkdfBase = (secret: Uint8Array, usage: "deriveKey" | "deriveBits") =>
  crypto.subtle.importKey("raw", plainBuffer(secret), "HKDF", false, [usage]);
const hkdf = (salt: Uint8Array, info: string) => ({ name: "HKDF", hash: "SHA-256", salt: plainBuffer(salt), info: encoder.encode(info) });

/** HKDF-SHA-256 of the secret with the info text (and salt), as a non-extractable AES-256-GCM key. */
export async function deriveAesKey(secret: Uint8Array, info: string, salt: Uint8Array = HKDF_SALT): Promise<CryptoKey> {
  return crypto.subtle.deriveKey(hkdf(salt, info), await hkdfBase(secret, "deriveKey"), AES_GCM, false, ["encrypt", "decrypt"]);
}

/** HKDF-SHA-256 of the secret with the salt and info text, as raw key bytes (for keys handed to others). */
export async function deriveKeyBytes(secret: Uint8Array, salt: Uint8Array, info: string, length = 32): Promise<Uint8Array> {
  return new Uint8Array(await crypto.subtle.deriveBits(hkdf(salt, info), await hkdfBase(secret, "deriveBits"), length * 8));
}

export async function seal(key: CryptoKey, label: string, plain: Uint8Array): Promise<Sealed> {
  const iv = crypto.getRandomValues(new Uint8Array(IV_BYTES));
  const ct = await crypto.subtle.encrypt({ name: "AES-GCM", iv, additionalData: encoder.encode(label) }, key, plainBuffer(plain));
  return { iv, ct: new Uint8Array(ct) };
}

/** Opens what `seal` made with the same key and label; anything else fails with the platform's error. */
export async function unseal(key: CryptoKey, label: string, sealed: Sealed): Promise<Uint8Array> {
  const plain = await crypto.subtle.decrypt(
    { name: "AES-GCM", iv: plainBuffer(sealed.iv), additionalData: encoder.encode(label) },
    key,
    plainBuffer(sealed.ct),
  );
  return new Uint8Array(plain);
}

export async function sealJson(key: CryptoKey, label: string, value: unknown): Promise<Sealed> {
  return seal(key, label, encoder.encode(JSON.stringify(value)));
}

export async function unsealJson(key: CryptoKey, label: string, sealed: Sealed): Promise<unknown> {
  return JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(await unseal(key, label, sealed)));
}
