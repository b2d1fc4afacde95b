// Folding a thread's entries again after each change: when the change only appended texts at or
// after the newest entry, the earlier result is extended instead of folding every entry again.
import { foldEntries, type FoldedChat, type MessageEntry } from "../message";

export interface FoldMemory {
  source: readonly MessageEntry[];
  folded: FoldedChat;
}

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

/** The fold of `entries`, reusing the remembered one when `entries` only appended texts to its source. */
export function foldAgain(memory: FoldMemory | null, entries: readonly MessageEntry[]): FoldMemory {
  const added = memory ? appendedTexts(memory.source, entries) : null;
  if (!memory || !added) return { source: entries, folded: foldEntries(entries) };
  return { source: entries, folded: { messages: [...memory.folded.messages, ...added.map((entry) => ({ ...entry }))], pinned: memory.folded.pinned } };
}
