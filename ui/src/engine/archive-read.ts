// Reading the archive: pages oldest first, a chat's whole archive, and search over it with a cache
// that the engine's events keep current.
import { base64url } from "../codec/base64";
import { foldEntries, openArchiveEntry, type MessageEntry } from "../message";
import { uploadArchive } from "./archive-queue";
import { recordAttachmentOwners } from "./attachment-owners";
import type { Chat } from "./chat";
import { onEngineEvent } from "./events";
import { chatPersona, identityOfChat, mainIdentity } from "./identities";
import { writeChatCache } from "./message-cache";
import { call } from "./requests";

export const ARCHIVE_PAGE = 50;
export const ARCHIVE_MAX_PAGES = 200;
export const SEARCH_MIN_CHARS = 2;

export interface ArchivePage {
  entries: MessageEntry[];
  next: string | null;
}

async function openAll(historyKey: Uint8Array, chatId: string, blobs: ReadonlyArray<{ messageId: string; blob: string }>) {
  const now = Date.now();
  const opened: MessageEntry[] = [];
  for (const { messageId, blob } of blobs) {
    try {
      const entry = await openArchiveEntry(historyKey, chatId, messageId, base64url.decode(blob));
      if (entry.exp === undefined || entry.exp > now) opened.push(entry);
    } catch {
      // an entry that cannot be opened is left out
    }
  }
  return opened;
}

/** One page of the chat's archive, oldest first, after this device's queued entries were uploaded. */
export async function archivePage(chatId: string, cursor: string | null = null): Promise<ArchivePage> {
  const { historyKey } = await mainIdentity().vault.read();
  if (!historyKey) return { entries: [], next: null };
  const identity = identityOfChat(chatId);
  await uploadArchive(identity).catch(() => undefined);
  const page = await call(identity, (api) =>
    api.GET("/v1/archive", { params: { query: { chatId, limit: ARCHIVE_PAGE, ...(cursor !== null && { before: cursor }) } } }),
  );
  const entries = (await openAll(historyKey, chatId, Array.isArray(page.entries) ? page.entries : [])).reverse();
  recordAttachmentOwners(entries, chatPersona(chatId));
  if (cursor === null) writeChatCache(chatId, entries).catch(() => undefined);
  return { entries, next: typeof page.nextCursor === "string" && page.nextCursor !== "" ? page.nextCursor : null };
}

/** Every page of the chat's archive, oldest first, at most `ARCHIVE_MAX_PAGES` of them. */
export async function wholeArchive(chatId: string): Promise<MessageEntry[]> {
  let page = await archivePage(chatId);
  let entries = page.entries;
  for (let pages = 1; page.next !== null && pages < ARCHIVE_MAX_PAGES; pages += 1) {
    page = await archivePage(chatId, page.next);
    entries = [...page.entries, ...entries];
  }
  return entries;
}

/** Chat id → its whole archive, loaded on first search; a failed load stays empty for the page's life. */
const searchCache = new Map<string, Promise<MessageEntry[]>>();

function searchEntries(chatId: string): Promise<MessageEntry[]> {
  let entries = searchCache.get(chatId);
  if (!entries) searchCache.set(chatId, (entries = wholeArchive(chatId).catch(() => [])));
  return entries;
}

function updateLoaded(chatId: string, change: (entries: MessageEntry[]) => MessageEntry[]): void {
  const loaded = searchCache.get(chatId);
  if (loaded) searchCache.set(chatId, loaded.then(change));
}

onEngineEvent("message", (entry) =>
  updateLoaded(entry.chatId, (entries) => (entries.some((held) => held.messageId === entry.messageId) ? entries : [...entries, entry])),
);
onEngineEvent("revoked", ({ chatId, messageId }) =>
  updateLoaded(chatId, (entries) => entries.filter((entry) => entry.messageId !== messageId)),
);
onEngineEvent("cleared", ({ chatId }) => {
  if (searchCache.has(chatId)) searchCache.set(chatId, Promise.resolve([]));
});

export function forgetSearchCache(): void {
  searchCache.clear();
}

/** The folded messages of the chats whose text holds the query, newest first. */
export async function searchMessages(chats: readonly Pick<Chat, "id">[], query: string, limit = 40): Promise<MessageEntry[]> {
  const wanted = query.trim().toLowerCase();
  if (wanted.length < SEARCH_MIN_CHARS) return [];
  const hits: MessageEntry[] = [];
  for (const chat of chats) {
    const { messages } = foldEntries(await searchEntries(chat.id));
    hits.push(...messages.filter((message) => message.text.toLowerCase().includes(wanted)));
  }
  return hits.sort((a, b) => b.at - a.at).slice(0, limit);
}
