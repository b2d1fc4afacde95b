// Folding a thread's entries again after each change: when the change only appended texts at or
// after the newest entry, the earlier result and its index by id are extended instead of made anew.
import { foldEntries, type FoldedChat, type MessageEntry } from "../message";

export interface FoldMemory {
  source: readonly MessageEntry[];
  folded: FoldedChat;
  /** The folded messages by id (grown in place by the next fold that only appends). */
  byId: Map<string, MessageEntry>;
}

export const messagesById = (messages: readonly MessageEntry[]): Map<string, MessageEntry> =>
  new Map(messages.map((entry) => [entry.messageId, entry]));

function appendedTexts(before: readonly MessageEntry[], after: readonly MessageEntry[]): readonly MessageEntry[] | null {
  if (after.length <= before.length || before.length === 0) return null;
  for (let index = 0; index < before.length; index += 1) if (before[index] !== after[index]) return null;
  let newest = before.reduce((latest, entry) => Math.max(latest, entry.at), -Infinity);
  const added = after.slice(before.length);
  for (const entry of added) {
    if (entry.op || entry.at < newest) return null;
    newest = entry.at;
  }
  return added;
}

/** The fold of `entries`, reusing the remembered one when `entries` only appended texts to its source (whose
 * index then grows in place: a memory is used no more once folded again). */
export function foldAgain(memory: FoldMemory | null, entries: readonly MessageEntry[]): FoldMemory {
  const added = memory ? appendedTexts(memory.source, entries) : null;
  if (!memory || !added) {
    const folded = foldEntries(entries);
    return { source: entries, folded, byId: messagesById(folded.messages) };
  }
  const copies = added.map((entry) => ({ ...entry }));
  for (const entry of copies) memory.byId.set(entry.messageId, entry);
  return { source: entries, folded: { messages: [...memory.folded.messages, ...copies], pinned: memory.folded.pinned }, byId: memory.byId };
}
