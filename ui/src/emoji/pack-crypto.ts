// Sealing of the emoji keyring (under a key derived from the history key) and of each pack's
// manifest and item images (under the pack's own key). Sealed forms are a 12-byte IV followed by
// the AES-256-GCM ciphertext; the labels below are the additional data.
import { base64url } from "../codec/base64";
import { deriveAesKey, importAesKey, IV_BYTES, seal, sealJson, unseal, unsealJson, type Sealed } from "../crypto/sealing";

export const KEYRING_LABEL = "tarnwick emoji keys v1";
export const manifestLabel = (packId: string) => `tarnwick emoji manifest v1 ${packId}`;
export const itemLabel = (packId: string, itemId: string) => `tarnwick emoji v1 ${packId} ${itemId}`;
export const PACK_KEY_BYTES = 32;
export const NO_HISTORY_KEY = "no history key";

export function joinSealed({ iv, ct }: Sealed): Uint8Array {
  const bytes = new Uint8Array(iv.length + ct.length);
  bytes.set(iv);
  bytes.set(ct, iv.length);
  return bytes;
}

export function splitSealed(bytes: Uint8Array): Sealed {
  if (bytes.length <= IV_BYTES) throw new Error("sealed data too short");
  return { iv: bytes.slice(0, IV_BYTES), ct: bytes.slice(IV_BYTES) };
}

export function emojiKeyringKey(historyKey: Uint8Array | null): Promise<CryptoKey> {
  if (!historyKey) return Promise.reject(new Error(NO_HISTORY_KEY));
  return deriveAesKey(historyKey, KEYRING_LABEL);
}

export async function sealKeyringJson(historyKey: Uint8Array | null, value: unknown): Promise<string> {
  return base64url.encode(joinSealed(await sealJson(await emojiKeyringKey(historyKey), KEYRING_LABEL, value)));
}

export async function openKeyringJson(historyKey: Uint8Array | null, blob: string): Promise<unknown> {
  return unsealJson(await emojiKeyringKey(historyKey), KEYRING_LABEL, splitSealed(base64url.decode(blob)));
}

// Pack keys by their text, imported once for the page: a pack's manifest and every item open under one key.
const packKeys = new Map<string, Promise<CryptoKey>>();

/** The pack key of its text form (base64url of 32 bytes). */
export function packKey(keyText: string): Promise<CryptoKey> {
  let key = packKeys.get(keyText);
  if (!key) {
    const raw = base64url.decode(keyText);
    if (raw.length !== PACK_KEY_BYTES) return Promise.reject(new Error("bad pack key"));
    key = importAesKey(raw);
    packKeys.set(keyText, key);
  }
  return key;
}

export function newPackKeyText(): string {
  return base64url.encode(crypto.getRandomValues(new Uint8Array(PACK_KEY_BYTES)));
}

export async function sealManifest(keyText: string, packId: string, manifest: unknown): Promise<string> {
  return base64url.encode(joinSealed(await sealJson(await packKey(keyText), manifestLabel(packId), manifest)));
}

export async function openManifest(keyText: string, packId: string, manifest: string): Promise<unknown> {
  return unsealJson(await packKey(keyText), manifestLabel(packId), splitSealed(base64url.decode(manifest)));
}

export async function sealItem(keyText: string, packId: string, itemId: string, image: Uint8Array): Promise<string> {
  return base64url.encode(joinSealed(await seal(await packKey(keyText), itemLabel(packId, itemId), image)));
}

export async function openItem(keyText: string, packId: string, itemId: string, bytes: Uint8Array): Promise<Uint8Array> {
  return unseal(await packKey(keyText), itemLabel(packId, itemId), splitSealed(bytes));
}
