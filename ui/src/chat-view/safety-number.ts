// The safety number of a chat with a peer: 30 digits per user from the signature keys of the
// user's registered devices, the smaller user id's half first; and its record in the vault.
import { createSHA512, type IHasher } from "hash-wasm";
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { base64url } from "../codec/base64";
import { withSession } from "../session/with-session";
import { vault as mainVault, withVaultLock, type SafetyRecord, type VaultContents } from "../vault";

export const SAFETY_ROUNDS = 5200;
const GROUPS = 6;
const GROUP_BYTES = 5;
const GROUP_MODULUS = 100_000n;

export interface SafetyKeys {
  userId: string;
  keys: readonly Uint8Array[];
}

export interface SafetyCheck {
  number: string;
  verified: boolean;
  changed: boolean;
}

/** The vault as the safety record needs it: a plain read and write, run under the write lock. */
export interface SafetyVault {
  read(): Promise<VaultContents>;
  write(contents: VaultContents): Promise<void>;
}

export interface SafetyDependencies {
  keysOf: (userId: string) => Promise<Uint8Array[]>;
  vault: SafetyVault;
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

/** The signature keys of the user's registered devices (an absent key counts as empty). */
export async function deviceKeysOf(userId: string): Promise<Uint8Array[]> {
  const { devices } = await withSession(() =>
    expectData(apiClient().GET("/v1/devices/of/{userId}", { params: { path: { userId } } })),
  );
  return (Array.isArray(devices) ? devices : []).map((device) =>
    typeof device.signatureKey === "string" ? base64url.decode(device.signatureKey) : new Uint8Array(0),
  );
}

/** The stored record after seeing `number`; null when the stored one stays as it is. */
export function nextSafetyRecord(held: SafetyRecord | undefined, number: string): SafetyRecord | null {
  if (!held) return { seen: number, verified: false, changed: false };
  if (held.seen === number) return null;
  return { seen: number, verified: false, changed: true };
}

/**
 * Computes the number with the peer and keeps it in the vault's `safety` record of the peer,
 * written only when it is new or replaced, inside the vault write lock.
 */
export async function checkSafetyNumber(
  myId: string,
  peerId: string,
  { keysOf = deviceKeysOf, vault = mainVault }: Partial<SafetyDependencies> = {},
): Promise<SafetyCheck> {
  const [mine, theirs] = await Promise.all([keysOf(myId), keysOf(peerId)]);
  const number = await safetyNumber({ userId: myId, keys: mine }, { userId: peerId, keys: theirs });
  const record = await withVaultLock(async () => {
    const contents = await vault.read();
    const held = contents.safety[peerId];
    const next = nextSafetyRecord(held, number);
    if (!next) return held!;
    await vault.write({ ...contents, safety: { ...contents.safety, [peerId]: next } });
    return next;
  });
  return { number: record.seen, verified: record.verified, changed: record.changed };
}
