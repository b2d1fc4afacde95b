// A vault for the tests: real IndexedDB (fake-indexeddb), a settable clock and vault key, and a
// fast stand-in for Argon2id that still depends on the passcode bytes, the salt and the parameters.
import { vi } from "vitest";
import { base64 } from "../../codec/base64";
import type { PasscodeDerivation } from "../kdf";
import { VaultStorage } from "../storage";
import { Vault } from "../vault";

export const USER = "user-1";

export const fastDerivation: PasscodeDerivation = async (passcode, salt, kdf) => {
  const input = new Uint8Array([...passcode, 0, ...salt, kdf.t, kdf.m >> 8, kdf.p]);
  return new Uint8Array(await crypto.subtle.digest("SHA-256", input));
};

export function vaultKeyText(fill: number): string {
  return base64.encode(new Uint8Array(32).fill(fill));
}

export interface Fixture {
  vault: Vault;
  storage: VaultStorage;
  derive: ReturnType<typeof vi.fn<PasscodeDerivation>>;
  vaultKey: ReturnType<typeof vi.fn<() => Promise<string>>>;
}

export const clock = { now: 1_767_000_000_000 };

/** A page's vault; pages made by this share the databases as pages of one profile do. */
export function makeVault(keyFill = 7): Fixture {
  const storage = new VaultStorage();
  const derive = vi.fn<PasscodeDerivation>(fastDerivation);
  const vaultKey = vi.fn(async () => vaultKeyText(keyFill));
  const vault = new Vault({ storage, derive, vaultKey, now: () => clock.now });
  return { vault, storage, derive, vaultKey };
}

export async function databaseNames(): Promise<string[]> {
  return (await indexedDB.databases()).map((db) => db.name ?? "");
}
