// Reconciliation of chats: one at a time per chat, and a list of chats at most once a minute each.
import type { Chat } from "./chat";
import { lastReconciledAt, reconciling } from "./chat-memory";
import { reconcileOnce } from "./reconcile-once";

/** A chat reconciled less than this long ago is left out of `reconcileChats`. */
export const RECONCILE_MIN_GAP = 60_000;

/** Completes when the chat's group matches its users' registered devices; calls meanwhile share the run. */
export function reconcileChat(chat: Chat): Promise<void> {
  const running = reconciling.get(chat.id);
  if (running) return running;
  const run = reconcileOnce(chat)
    .then(() => {
      lastReconciledAt.set(chat.id, Date.now());
    })
    .finally(() => {
      if (reconciling.get(chat.id) === run) reconciling.delete(chat.id);
    });
  reconciling.set(chat.id, run);
  return run;
}

/** Reconciles each chat in order unless it was reconciled within `RECONCILE_MIN_GAP`; failures are ignored. */
export async function reconcileChats(chats: readonly Chat[]): Promise<void> {
  for (const chat of chats) {
    const last = lastReconciledAt.get(chat.id);
    if (last !== undefined && Date.now() - last < RECONCILE_MIN_GAP) continue;
    await reconcileChat(chat).catch(() => undefined);
  }
}
