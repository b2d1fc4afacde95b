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
  return threadRowsAgain(null, messages, unreadId).rows;
}

export interface RowsMemory {
  messages: readonly MessageEntry[];
  unreadId: string | null;
  days: number[];
  rows: ThreadRow[];
}

/** The messages `after` holds beyond `before`, when it holds `before`'s very entries first; else null. */
function appended(before: readonly MessageEntry[], after: readonly MessageEntry[]): readonly MessageEntry[] | null {
  if (after.length < before.length) return null;
  for (let index = 0; index < before.length; index += 1) if (before[index] !== after[index]) return null;
  return after.slice(before.length);
}

/** The rows of `messages`, extending the remembered ones when the messages were only appended to (the
 * newest earlier message's row is made again: its tail may have moved on). */
export function threadRowsAgain(memory: RowsMemory | null, messages: readonly MessageEntry[], unreadId: string | null): RowsMemory {
  const added = memory && memory.unreadId === unreadId && memory.messages.length > 0 ? appended(memory.messages, messages) : null;
  if (!memory || !added) return { messages, unreadId, ...rowsFrom(messages, [], [], 0, unreadId) };
  if (added.length === 0) return { ...memory, messages };
  const from = memory.messages.length - 1;
  const block = startsDay(memory.days, from) ? 2 : 1;
  return { messages, unreadId, ...rowsFrom(messages, [...memory.days], memory.rows.slice(0, -block), from, unreadId) };
}

/** A date separator stands before the message at `index`. */
const startsDay = (days: readonly number[], index: number) => index === 0 || days[index - 1] !== days[index];

/** `rows` and `days` for the messages before `from`, extended by the messages from `from` on. */
function rowsFrom(messages: readonly MessageEntry[], days: number[], rows: ThreadRow[], from: number, unreadId: string | null) {
  for (let index = days.length; index < messages.length; index += 1) days.push(dayOf(messages[index]!.at));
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
  for (let index = from; index < messages.length; index += 1) {
    const entry = messages[index]!;
    if (startsDay(days, index)) rows.push({ kind: "day", key: `d-${entry.messageId}`, at: entry.at });
    rows.push({
      kind: "message",
      key: entry.messageId,
      entry,
      grouped: joinsBefore(index),
      tail: index + 1 >= messages.length || !joinsBefore(index + 1),
      firstUnread: entry.messageId === unreadId,
    });
  }
  return { days, rows };
}
