// Draining each identity's inbox: pages in `seq` order, one device operation per item that stores
// the item's `seq` with the device state (the items of a page share one restore and write-back
// while no other use of the vault waits), the acknowledgement after each page, and the re-checks
// once the inbox is empty.
import { ApiError } from "../api/api-error";
import { DeviceOperationAborted, withDeviceSteps, type DeviceStep } from "../core";
import { SignedOut } from "../session/signed-out";
import { rejoinChats } from "./chat-memory";
import { dropUploaded, startArchiveUpload } from "./archive-queue";
import { INBOX_ITEM_SKIPPED, NOT_JSON } from "./errors";
import { allIdentities, learnChatIdentity, type Identity } from "./identities";
import { processItem, type InboxItem, type ItemResult } from "./inbox-items";
import { followUpItems } from "./item-follow-ups";
import { prefetchMemberKeys } from "./member-keys";
import { flushDelivered } from "./receipts";
import { workOffRechecks } from "./rechecks";
import { call } from "./requests";

export const INBOX_PAGE = 100;

let run: Promise<void> | null = null;
let runAgain = false;

/** Completes when every identity's inbox is drained; a call during a run makes it go round once more. */
export function processInbox(): Promise<void> {
  if (run) {
    runAgain = true;
    return run;
  }
  const started = (async () => {
    do {
      runAgain = false;
      for (const identity of allIdentities()) {
        try {
          await processInboxOnce(identity);
        } catch (failure) {
          if (identity.personaId === null) throw failure;
        }
      }
    } while (runAgain);
  })().finally(() => {
    run = null;
  });
  run = started;
  return started;
}

/** A failure that must leave the item unprocessed: the service's, the session's end, or an aborted operation. */
const keepsItem = (failure: unknown) =>
  failure instanceof ApiError || failure instanceof SignedOut || failure instanceof DeviceOperationAborted;

/** Why an item was skipped; a parser's own text may quote the plaintext, so it is never repeated. */
const skipReason = (failure: unknown) =>
  failure instanceof SyntaxError ? NOT_JSON : failure instanceof Error ? failure.message : String(failure);

/** The device operation of one item: nothing for an item already processed, else its result and its `seq`. */
const processOne =
  (identity: Identity): DeviceStep<InboxItem, ItemResult | null> =>
  async (device, contents, item) => {
    dropUploaded(identity, contents);
    if (item.seq <= contents.inboxSeq) return { result: null };
    let result: ItemResult;
    try {
      result = await processItem(device, contents, item, identity);
    } catch (failure) {
      if (keepsItem(failure)) throw failure;
      console.warn(INBOX_ITEM_SKIPPED, item.kind, skipReason(failure));
      if (item.kind === "commit") rejoinChats.add(item.chatId);
      result = { kind: "nothing" };
    }
    return { result, inboxSeq: item.seq };
  };

/** The page's items in order; what follows each runs once the item is written. */
async function processItems(identity: Identity, items: readonly InboxItem[]): Promise<void> {
  const step = processOne(identity);
  for (let at = 0; at < items.length; ) {
    let historyKey: Uint8Array | null | undefined;
    const outcome = await withDeviceSteps(
      items.slice(at),
      (device, contents, item) => {
        historyKey = contents.historyKey;
        return step(device, contents, item);
      },
      identity.vault,
    );
    await followUpItems(
      outcome.results.filter((result) => result !== null),
      identity,
      historyKey,
    );
    if (outcome.failed) throw outcome.failure;
    at += outcome.results.length;
  }
}

export async function processInboxOnce(identity: Identity): Promise<void> {
  startArchiveUpload(identity);
  for (;;) {
    const { inboxSeq } = await identity.vault.read();
    const page = await call(identity, (api) =>
      api.GET("/v1/messages/inbox", { params: { query: { after: inboxSeq, limit: INBOX_PAGE } } }),
    );
    const items = [...(Array.isArray(page.items) ? page.items : [])].sort((a, b) => a.seq - b.seq);
    const last = items.at(-1);
    if (!last) {
      workOffRechecks();
      return;
    }
    if (identity.personaId !== null) for (const item of items) learnChatIdentity(item.chatId, identity.personaId);
    await prefetchMemberKeys(
      items.map((item) => item.chatId),
      identity,
    );
    await processItems(identity, items);
    await call(identity, (api) => api.POST("/v1/messages/inbox/ack", { body: { upTo: last.seq } }));
    startArchiveUpload(identity);
    flushDelivered();
  }
}
