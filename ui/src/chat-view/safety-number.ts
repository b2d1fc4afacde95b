// The safety number with a peer from the keys the service lists, and its record in the vault.
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { base64url } from "../codec/base64";
import { withSession } from "../session/with-session";
import { vault as mainVault, withVaultLock, type SafetyRecord, type VaultContents } from "../vault";
import { safetyNumber } from "./safety-digits";

export { compareBytes, safetyNumber, userSafetyDigits, type SafetyKeys } from "./safety-digits";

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
