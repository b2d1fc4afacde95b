// The `meta` record: how the store key is wrapped, the passcode's failure count and the options.
import type { KdfParams } from "./kdf";

export const DEFAULT_AUTO_LOCK = 3600;

export interface VaultMeta {
  v: 1;
  userId: string;
  mode: "device" | "passcode";
  /** The wrapping key involves the shell's vault key (device mode, and passcode mode too). */
  keychain?: true;
  salt?: Uint8Array;
  kdf?: KdfParams;
  /** The store key sealed with the wrapping key: IV, then ciphertext and tag. */
  wrapped: Uint8Array;
  failures: number;
  lastFailure: number;
  autoLock?: number;
  wipeAfterFailures?: boolean;
}

/** The stored record when it is a vault of this format and of this user (any user when none is given), else null. */
export function metaOf(stored: unknown, userId?: string): VaultMeta | null {
  if (typeof stored !== "object" || stored === null) return null;
  const meta = stored as Partial<VaultMeta>;
  const owner = userId ?? meta.userId;
  return meta.v === 1 && typeof owner === "string" && meta.userId === owner ? (meta as VaultMeta) : null;
}

/** Additional data of a sealing: "tarnwick vault v1 <purpose> <userId>". */
export const vaultLabel = (purpose: "store-key" | "contents" | "key-packages", userId: string) => `tarnwick vault v1 ${purpose} ${userId}`;
