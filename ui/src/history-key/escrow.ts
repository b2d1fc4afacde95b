// The two escrows of the history key at the service: one under the OPAQUE export key of the
// account password, one under the recovery key. Both are 0x01, IV, ciphertext and tag (61 bytes).
import { base64url } from "../codec/base64";
import { deriveAesKey } from "../crypto/sealing";
import { sealBytes, unsealBytes } from "../vault/sealed-bytes";
import { concatBytes } from "./crypto";
import { parseRecoveryKey } from "./recovery-key";

const FORMAT = 0x01;
const ESCROW_BYTES = 61;
const PASSWORD_INFO = "tarnwick history-key wrap v1";
const RECOVERY_INFO = "velmor history-key recovery v1";
// The escrows carry no additional data: an empty label is none.
const NO_LABEL = "";

async function seal(historyKey: Uint8Array, secret: Uint8Array, info: string): Promise<string> {
  const sealed = await sealBytes(await deriveAesKey(secret, info), NO_LABEL, historyKey);
  return base64url.encode(concatBytes(Uint8Array.of(FORMAT), sealed));
}

/** The escrow's sealed part, or null when it is not 61 bytes led by the format byte. */
function sealedPart(escrow: string): Uint8Array | null {
  let bytes: Uint8Array;
  try {
    bytes = base64url.decode(escrow);
  } catch {
    return null;
  }
  return bytes.length === ESCROW_BYTES && bytes[0] === FORMAT ? bytes.subarray(1) : null;
}

export function sealWithPassword(historyKey: Uint8Array, exportKey: string): Promise<string> {
  return seal(historyKey, base64url.decode(exportKey), PASSWORD_INFO);
}

export async function openWithPassword(escrow: string, exportKey: string): Promise<Uint8Array> {
  const sealed = sealedPart(escrow);
  if (!sealed) throw new Error("history key: unknown format");
  return unsealBytes(await deriveAesKey(base64url.decode(exportKey), PASSWORD_INFO), NO_LABEL, sealed);
}

export async function sealWithRecoveryKey(historyKey: Uint8Array, recoveryKey: string): Promise<string> {
  const secret = parseRecoveryKey(recoveryKey);
  if (!secret) throw new Error("recovery key: bad format");
  return seal(historyKey, secret, RECOVERY_INFO);
}

export async function openWithRecoveryKey(escrow: string, recoveryKey: string): Promise<Uint8Array | null> {
  const secret = parseRecoveryKey(recoveryKey);
  const sealed = sealedPart(escrow);
  if (!secret || !sealed) return null;
  try {
    return await unsealBytes(await deriveAesKey(secret, RECOVERY_INFO), NO_LABEL, sealed);
  } catch {
    return null;
  }
}
