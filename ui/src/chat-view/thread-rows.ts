// The thread's rows: date separators before a message on a new day, and each message with its
// grouping, its tail and the unread line before the first unread message.
import { sameDay } from "../dates";
import type { MessageEntry } from "../message";

/** Messages of one sender closer than this are drawn as one group. */
export const GROUP_GAP_MS = 300_000;

export type ThreadRow =
  | { kind: "day"; key: string; at: number }
  | { kind: "message"; key: string; entry: MessageEntry; grouped: boolean; tail: boolean; firstUnread: boolean };

/** The id of the first message from someone else after the read mark, or null. */
export function firstUnreadId(messages: readonly MessageEntry[], myId: string, readMark: number): string | null {
  return messages.find((entry) => entry.from !== myId && entry.at > readMark)?.messageId ?? null;
}

const joins = (before: MessageEntry, after: MessageEntry, unreadId: string | null) =>
  before.from === after.from && after.at - before.at < GROUP_GAP_MS && sameDay(before.at, after.at) && after.messageId !== unreadId;

export function threadRows(messages: readonly MessageEntry[], unreadId: string | null): ThreadRow[] {
  const rows: ThreadRow[] = [];
  messages.forEach((entry, index) => {
    const before = messages[index - 1];
    const after = messages[index + 1];
    if (!before || !sameDay(before.at, entry.at)) rows.push({ kind: "day", key: `d-${entry.messageId}`, at: entry.at });
    rows.push({
      kind: "message",
      key: entry.messageId,
      entry,
      grouped: before !== undefined && joins(before, entry, unreadId),
      tail: !(after && joins(entry, after, unreadId)),
      firstUnread: entry.messageId === unreadId,
    });
  });
  return rows;
}

/** Message id → its row's index, for scrolling to messages that are not drawn. */
export function rowIndexes(rows: readonly ThreadRow[]): Map<string, number> {
  const indexes = new Map<string, number>();
  rows.forEach((row, index) => row.kind === "message" && indexes.set(row.entry.messageId, index));
  return indexes;
}
