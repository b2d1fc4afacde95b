// The thread's rows: date separators before a message on a new day, and each message with its
// grouping, its tail and the unread line before the first unread message.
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

/** The local calendar day of a time, as one number. */
function dayOf(at: number): number {
  const date = new Date(at);
  return date.getFullYear() * 10_000 + date.getMonth() * 100 + date.getDate();
}

export function threadRows(messages: readonly MessageEntry[], unreadId: string | null): ThreadRow[] {
  const days = messages.map((entry) => dayOf(entry.at));
  /** The message at `index` continues the group of the one before it. */
  const joinsBefore = (index: number) => {
    const before = messages[index - 1];
    const entry = messages[index]!;
    return (
      before !== undefined &&
      before.from === entry.from &&
      entry.at - before.at < GROUP_GAP_MS &&
      days[index - 1] === days[index] &&
      entry.messageId !== unreadId
    );
  };
  const rows: ThreadRow[] = [];
  messages.forEach((entry, index) => {
    if (index === 0 || days[index - 1] !== days[index]) rows.push({ kind: "day", key: `d-${entry.messageId}`, at: entry.at });
    rows.push({
      kind: "message",
      key: entry.messageId,
      entry,
      grouped: joinsBefore(index),
      tail: index + 1 >= messages.length || !joinsBefore(index + 1),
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
