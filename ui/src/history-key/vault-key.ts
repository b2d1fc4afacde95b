// The history key in this device's vault.
import { vault } from "../vault";

export async function readHistoryKey(): Promise<Uint8Array | null> {
  return (await vault.read()).historyKey;
}

export async function hasHistoryKey(): Promise<boolean> {
  return (await readHistoryKey()) !== null;
}

/** Puts the key into the vault in one update under the vault's write lock. */
export async function storeHistoryKey(historyKey: Uint8Array): Promise<void> {
  await vault.update(async (contents) => ({ contents: { ...contents, historyKey }, result: undefined }));
}
