// Sealed profile segments: version 1, a 16-byte salt, a 12-byte IV, then AES-256-GCM under a key
// derived from the history key and the salt, bound to the owner's user id and the segment's name.
import { deriveKeyBytes, importAesKey, IV_BYTES, seal, unseal } from "../crypto/sealing";

export type SegmentName = "name" | "bio" | "photo";

export const UNKNOWN_FORMAT = "profile: unknown format";
const VERSION = 0x01;
const SALT_BYTES = 16;
const HEADER_BYTES = 1 + SALT_BYTES + IV_BYTES;
const TAG_BYTES = 16;
export const SEGMENT_KEY_BYTES = 32;

const keyInfo = (segment: SegmentName) => `tarnwick profile key v1 ${segment}`;
const sealLabel = (userId: string, segment: SegmentName) => `tarnwick profile v1 ${userId} ${segment}`;

/** The salt of a sealed segment; anything that is not one fails with "profile: unknown format". */
export function segmentSalt(blob: Uint8Array): Uint8Array {
  if (blob.length < HEADER_BYTES + TAG_BYTES || blob[0] !== VERSION) throw new Error(UNKNOWN_FORMAT);
  return blob.slice(1, 1 + SALT_BYTES);
}

export function deriveSegmentKey(historyKey: Uint8Array, salt: Uint8Array, segment: SegmentName): Promise<Uint8Array> {
  return deriveKeyBytes(historyKey, salt, keyInfo(segment), SEGMENT_KEY_BYTES);
}

/** Seals under a fresh salt, so every sealing has a key of its own; answers the blob and that key. */
export async function sealProfileSegment(
  historyKey: Uint8Array,
  userId: string,
  segment: SegmentName,
  plain: Uint8Array,
): Promise<{ blob: Uint8Array; key: Uint8Array }> {
  const salt = crypto.getRandomValues(new Uint8Array(SALT_BYTES));
  const key = await deriveSegmentKey(historyKey, salt, segment);
  const { iv, ct } = await seal(await importAesKey(key), sealLabel(userId, segment), plain);
  const blob = new Uint8Array(HEADER_BYTES + ct.length);
  blob[0] = VERSION;
  blob.set(salt, 1);
  blob.set(iv, 1 + SALT_BYTES);
  blob.set(ct, HEADER_BYTES);
  return { blob, key };
}

/** Opens a segment with its key: the owner's derived from the blob's salt, or the one a peer was given. */
export async function openProfileSegment(key: Uint8Array, userId: string, segment: SegmentName, blob: Uint8Array): Promise<Uint8Array> {
  segmentSalt(blob);
  const iv = blob.slice(1 + SALT_BYTES, HEADER_BYTES);
  return unseal(await importAesKey(key), sealLabel(userId, segment), { iv, ct: blob.slice(HEADER_BYTES) });
}

/** The owner's opening: the key from the history key and the blob's own salt. */
export async function openOwnSegment(historyKey: Uint8Array, userId: string, segment: SegmentName, blob: Uint8Array) {
  const key = await deriveSegmentKey(historyKey, segmentSalt(blob), segment);
  return { key, plain: await openProfileSegment(key, userId, segment, blob) };
}
