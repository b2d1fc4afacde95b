// The history key inside a QR sign-in: sealed by the approving device under the secret of the new
// device's QR link, bound to the user id.
import { deriveAesKey } from "../crypto/sealing";
import { sealBytes, unsealBytes } from "../vault/sealed-bytes";
import { randomBytes } from "./crypto";

const QR_INFO = "velmor qr history key v1";
const QR_KEY_BYTES = 60;

export function newQrSecret(): Uint8Array {
  return randomBytes(32);
}

export async function sealForQr(historyKey: Uint8Array, secret: Uint8Array, userId: string): Promise<Uint8Array> {
  return sealBytes(await deriveAesKey(secret, QR_INFO), userId, historyKey);
}

export async function openQrKey(sealed: Uint8Array, secret: Uint8Array, userId: string): Promise<Uint8Array | null> {
  if (sealed.length !== QR_KEY_BYTES) return null;
  try {
    return await unsealBytes(await deriveAesKey(secret, QR_INFO), userId, sealed);
  } catch {
    return null;
  }
}
