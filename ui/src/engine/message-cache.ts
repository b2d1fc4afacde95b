// The chats' recent messages in the device cache, sealed with a key of the history key. Every
// write runs in one chain, each step reading the history key first; failures are ignored.
import type { MessageEntry } from "../message";
import { deviceCache } from "../vault";
import { recordAttachmentOwners } from "./attachment-owners";
import { chatPersona, mainIdentity } from "./identities";

let chain: Promise<void> = Promise.resolve();

async function historyKey(): Promise<Uint8Array | null> {
  return (await mainIdentity().vault.read()).historyKey;
}

/** Runs the step after every earlier one with the history key (read then, unless the caller just read it); none skips it. */
function chained(step: (key: Uint8Array) => Promise<void>, known?: Uint8Array | null): Promise<void> {
  const next = chain.then(async () => {
    const key = known === undefined ? await historyKey() : known;
    if (key) await step(key);
  });
  chain = next.catch(() => undefined);
  return chain;
}

const current = (entries: readonly MessageEntry[], now = Date.now()) =>
  entries.filter((entry) => entry.exp === undefined || entry.exp > now);

/** The chat's cached messages without those expired, or null when none are cached. */
export async function cachedMessages(chatId: string): Promise<MessageEntry[] | null> {
  try {
    const key = await historyKey();
    const entries = key ? await deviceCache.readChat<MessageEntry>(key, chatId) : null;
    if (!entries) return null;
    const kept = current(entries);
    recordAttachmentOwners(kept, chatPersona(chatId));
    return kept;
  } catch {
    return null;
  }
}

/** Replaces the chat's cached messages with the entries, leaving out those still pending. */
export function writeChatCache(chatId: string, entries: readonly MessageEntry[]): Promise<void> {
  const kept = entries.filter((entry) => !entry.pending);
  return chained((key) => deviceCache.writeChat(key, chatId, kept));
}

/**
 * Adds each entry to its chat's cached messages, when the chat has a record without it, in one step
 * of the chain: one read and one write per chat.
 */
export function appendAllToCache(added: readonly MessageEntry[], historyKey?: Uint8Array | null): Promise<void> {
  return chained(async (key) => {
    for (const chatId of new Set(added.map((entry) => entry.chatId))) {
      const entries = await deviceCache.readChat<MessageEntry>(key, chatId);
      if (!entries) continue;
      const held = new Set(entries.map((entry) => entry.messageId));
      const merged = [...entries];
      for (const entry of added) {
        if (entry.chatId !== chatId || held.has(entry.messageId)) continue;
        held.add(entry.messageId);
        merged.push(entry);
      }
      if (merged.length === entries.length) continue;
      await deviceCache.writeChat(key, chatId, merged.sort((a, b) => a.at - b.at));
    }
  }, historyKey);
}

export function dropChatCache(chatId: string): Promise<void> {
  return chained(() => deviceCache.dropChat(chatId));
}
