// The archive entries each identity has yet to upload: queued inside device operations, uploaded
// in batches of 100 one after another, and removed once all of a run's batches were taken (by the
// identity's next device operation when one holds the vault's lock meanwhile).
import { base64url } from "../codec/base64";
import { sealArchiveEntry, type MessageEntry } from "../message";
import { withVaultLockIfFree, type PendingArchiveEntry, type VaultContents } from "../vault";
import { allIdentities, type Identity } from "./identities";
import { call } from "./requests";

export const ARCHIVE_UPLOAD_BATCH = 100;

/**
 * Appends the entries, sealed with the history key, to the record's `pendingArchive` and answers
 * what it appended; nothing without a key.
 */
export async function queueArchive(contents: VaultContents, entries: readonly MessageEntry[]): Promise<PendingArchiveEntry[]> {
  const { historyKey } = contents;
  if (!historyKey) return [];
  const queued: PendingArchiveEntry[] = [];
  for (const entry of entries) {
    const blob = base64url.encode(await sealArchiveEntry(historyKey, entry));
    queued.push({ chatId: entry.chatId, messageId: entry.messageId, blob });
  }
  contents.pendingArchive.push(...queued);
  return queued;
}

/** Takes the entries `queueArchive` appended off the record again. */
export function unqueueArchive(contents: VaultContents, queued: readonly PendingArchiveEntry[]): void {
  const taken = new Set(queued);
  contents.pendingArchive = contents.pendingArchive.filter((entry) => !taken.has(entry));
}

/** Removes the chat's queued entries, or only those of one message. */
export function dropPendingArchive(contents: VaultContents, chatId: string, messageId?: string): void {
  contents.pendingArchive = contents.pendingArchive.filter(
    (entry) => entry.chatId !== chatId || (messageId !== undefined && entry.messageId !== messageId),
  );
}

const keyOf = (entry: Pick<PendingArchiveEntry, "chatId" | "messageId">) => `${entry.chatId} ${entry.messageId}`;

const chains = new Map<Identity, Promise<void>>();

/**
 * The identity's entries the service took whose removal from the vault is not yet known to be
 * written: a removal that would wait for a running device operation is left to the identity's next
 * device operation instead, which writes it with its own changes.
 */
const uploadedKeys = new WeakMap<Identity, Set<string>>();

/** Inside a device operation of the identity: removes the entries the service already took. */
export function dropUploaded(identity: Identity, contents: VaultContents): void {
  const uploaded = uploadedKeys.get(identity);
  if (!uploaded?.size) return;
  contents.pendingArchive = contents.pendingArchive.filter((entry) => !uploaded.has(keyOf(entry)));
}

async function uploadOnce(identity: Identity): Promise<void> {
  const { pendingArchive } = await identity.vault.read();
  const known = uploadedKeys.get(identity) ?? new Set<string>();
  const uploaded = new Set(pendingArchive.map(keyOf).filter((key) => known.has(key)));
  uploadedKeys.set(identity, uploaded);
  const waiting = pendingArchive.filter((entry) => !uploaded.has(keyOf(entry)));
  for (let start = 0; start < waiting.length; start += ARCHIVE_UPLOAD_BATCH) {
    const entries = waiting.slice(start, start + ARCHIVE_UPLOAD_BATCH);
    await call(identity, (api) => api.POST("/v1/archive", { body: { entries } }));
  }
  for (const entry of waiting) uploaded.add(keyOf(entry));
  if (uploaded.size === 0) return;
  const removed = await withVaultLockIfFree(async () => {
    const contents = await identity.vault.read();
    dropUploaded(identity, contents);
    await identity.vault.write(contents);
  });
  if (removed) uploaded.clear();
}

/** Uploads the identity's queued entries (every identity's without one); runs of an identity follow each other. */
export function uploadArchive(identity?: Identity): Promise<void> {
  const identities = identity ? [identity] : allIdentities();
  return Promise.all(
    identities.map((each) => {
      const next = (chains.get(each) ?? Promise.resolve()).then(() => uploadOnce(each));
      const settled = next.catch(() => undefined);
      chains.set(each, settled);
      return next;
    }),
  ).then(() => undefined);
}

/** Starts an upload, not waited for; its failure leaves the entries for the next run. */
export function startArchiveUpload(identity?: Identity): void {
  uploadArchive(identity).catch(() => undefined);
}

