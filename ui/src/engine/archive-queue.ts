// The archive entries each identity has yet to upload: queued inside device operations, uploaded
// in batches of 100 one after another, and removed once all of a run's batches were taken.
import { base64url } from "../codec/base64";
import { sealArchiveEntry, type MessageEntry } from "../message";
import type { PendingArchiveEntry, VaultContents } from "../vault";
import { allIdentities, type Identity } from "./identities";
import { call } from "./requests";

export const ARCHIVE_UPLOAD_BATCH = 100;

/** Appends the entries, sealed with the history key, to the record's `pendingArchive`; nothing without a key. */
export async function queueArchive(contents: VaultContents, entries: readonly MessageEntry[]): Promise<void> {
  const { historyKey } = contents;
  if (!historyKey) return;
  for (const entry of entries) {
    const blob = base64url.encode(await sealArchiveEntry(historyKey, entry));
    contents.pendingArchive.push({ chatId: entry.chatId, messageId: entry.messageId, blob });
  }
}

/** Removes the chat's queued entries, or only those of one message. */
export function dropPendingArchive(contents: VaultContents, chatId: string, messageId?: string): void {
  contents.pendingArchive = contents.pendingArchive.filter(
    (entry) => entry.chatId !== chatId || (messageId !== undefined && entry.messageId !== messageId),
  );
}

const keyOf = (entry: Pick<PendingArchiveEntry, "chatId" | "messageId">) => `${entry.chatId} ${entry.messageId}`;

const chains = new Map<Identity, Promise<void>>();

async function uploadOnce(identity: Identity): Promise<void> {
  const { pendingArchive } = await identity.vault.read();
  if (pendingArchive.length === 0) return;
  for (let start = 0; start < pendingArchive.length; start += ARCHIVE_UPLOAD_BATCH) {
    const entries = pendingArchive.slice(start, start + ARCHIVE_UPLOAD_BATCH);
    await call(identity, (api) => api.POST("/v1/archive", { body: { entries } }));
  }
  const uploaded = new Set(pendingArchive.map(keyOf));
  await identity.vault.update((contents) => {
    contents.pendingArchive = contents.pendingArchive.filter((entry) => !uploaded.has(keyOf(entry)));
    return { contents, result: undefined };
  });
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
