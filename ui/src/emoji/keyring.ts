// The emoji keyring: the keys of the packs the user made or saved, sealed on the service. A keyring
// that exists but cannot be opened reads as empty for showing, and is never written over: own pack
// keys live nowhere else.
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { readHistoryKey } from "../history-key/vault-key";
import { withSession } from "../session/with-session";
import { NO_HISTORY_KEY, openKeyringJson, sealKeyringJson } from "./pack-crypto";

export interface KeyringEntry {
  id: string;
  key: string;
  own: boolean;
}

export interface EmojiKeyring {
  packs: KeyringEntry[];
}

export const UNREADABLE_KEYRING = "unreadable keyring";

/** The entries with a text `id` and a text `key`. */
export function keyringOf(value: unknown): EmojiKeyring {
  const packs = typeof value === "object" && value !== null ? (value as { packs?: unknown }).packs : undefined;
  if (!Array.isArray(packs)) return { packs: [] };
  return {
    packs: packs.flatMap((entry: unknown) => {
      if (typeof entry !== "object" || entry === null) return [];
      const { id, key, own } = entry as Record<string, unknown>;
      return typeof id === "string" && typeof key === "string" ? [{ id, key, own: own === true }] : [];
    }),
  };
}

/** The keyring and whether it may be written (none stored, or it opened). */
export async function readKeyringState(): Promise<{ keyring: EmojiKeyring; writable: boolean }> {
  const { blob } = await withSession(() => expectData(apiClient().GET("/v1/emoji/keyring")));
  if (!blob) return { keyring: { packs: [] }, writable: true };
  try {
    return { keyring: keyringOf(await openKeyringJson(await readHistoryKey(), blob)), writable: true };
  } catch {
    return { keyring: { packs: [] }, writable: false };
  }
}

export async function readKeyring(): Promise<EmojiKeyring> {
  return (await readKeyringState()).keyring;
}

/** The keyring for a change that writes it back; fails when it could not be sealed again or the stored one cannot be opened. */
export async function readWritableKeyring(): Promise<EmojiKeyring> {
  if (!(await readHistoryKey())) throw new Error(NO_HISTORY_KEY);
  const { keyring, writable } = await readKeyringState();
  if (!writable) throw new Error(UNREADABLE_KEYRING);
  return keyring;
}

export async function writeKeyring(keyring: EmojiKeyring): Promise<void> {
  const blob = await sealKeyringJson(await readHistoryKey(), keyring);
  await withSession(() => expectData(apiClient().PUT("/v1/emoji/keyring", { body: { blob } })));
}
