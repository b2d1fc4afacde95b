// The chat list's order: Saved Messages, pinned chats in server order, then by latest message.
import type { Chat } from "../engine/chat";
import type { MessageEntry } from "../message";

export type Folder = "main" | "archived";

/** The last entry that is a message, not a change record. */
export function latestMessage(entries: readonly MessageEntry[] | undefined): MessageEntry | undefined {
  if (!entries) return undefined;
  for (let index = entries.length - 1; index >= 0; index -= 1) if (!entries[index]!.op) return entries[index];
  return undefined;
}

function group(chat: Chat): number {
  if (chat.kind === "self") return 0;
  return chat.pinned ? 1 : 2;
}

/** The folder's chats (server order in, stable sort out). */
export function orderedChats(
  chats: readonly Chat[],
  recent: Readonly<Record<string, readonly MessageEntry[]>>,
  folder: Folder,
): Chat[] {
  const shown = chats.filter((chat) => chat.archived === (folder === "archived"));
  const latest = (chat: Chat) => (group(chat) === 2 ? (latestMessage(recent[chat.id])?.at ?? 0) : 0);
  return shown
    .map((chat, index) => ({ chat, index, group: group(chat), at: latest(chat) }))
    .sort((a, b) => a.group - b.group || b.at - a.at || a.index - b.index)
    .map(({ chat }) => chat);
}
