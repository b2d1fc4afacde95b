// Loading the chat list: the list and requests together, shown at once, then each chat's newest archive page,
// at most six at a time, newest activity first. Loads may overlap: each applies what it fetched as it finishes,
// so the last to finish wins per chat.
import type { Chat } from "../engine/chat";
import type { MessageRequest } from "../engine/message-requests";
import type { MessageEntry } from "../message";
import type { ReadMarks } from "../vault/contents";
import { latestMessage } from "./list-order";

export const ARCHIVE_PAGES_AT_ONCE = 6;

export interface ListSource {
  listChats(): Promise<Chat[]>;
  listMessageRequests(): Promise<Map<string, MessageRequest>>;
  readMarks(): Promise<Record<string, ReadMarks>>;
  archiveEntries(chatId: string): Promise<MessageEntry[]>;
  reconcile(chats: Chat[]): void;
}

export interface ListSink {
  list(chats: Chat[], requests: Map<string, MessageRequest>): void;
  marks(marks: Record<string, ReadMarks>): void;
  entries(chatId: string, entries: MessageEntry[]): void;
  /** The recent entries shown now, for the newest-activity order. */
  recent(chatId: string): readonly MessageEntry[] | undefined;
}

/** Runs the jobs with at most `limit` running at once; a failing job is left out. */
export async function runLimited(jobs: (() => Promise<void>)[], limit: number): Promise<void> {
  let next = 0;
  const worker = async () => {
    while (next < jobs.length) {
      const job = jobs[next++]!;
      await job().catch(() => undefined);
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, jobs.length) }, worker));
}

/** One list load; fails (before anything is shown) only when the list or the requests fail. */
export async function loadChatList(source: ListSource, sink: ListSink): Promise<Chat[]> {
  const [chats, requests] = await Promise.all([source.listChats(), source.listMessageRequests()]);
  sink.list(chats, requests);
  source.reconcile(chats);
  try {
    sink.marks(await source.readMarks());
  } catch {
    // the marks shown stay
  }
  const newestFirst = chats
    .map((chat, index) => ({ chat, index, at: latestMessage(sink.recent(chat.id))?.at ?? 0 }))
    .sort((a, b) => b.at - a.at || a.index - b.index);
  await runLimited(
    newestFirst.map(({ chat }) => async () => sink.entries(chat.id, await source.archiveEntries(chat.id))),
    ARCHIVE_PAGES_AT_ONCE,
  );
  return chats;
}
