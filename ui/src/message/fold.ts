// Folding a chat's change records (edits, reactions, pins) into the messages they change.
import type { MessageEntry } from "./entry";
import type { Change } from "./fields";

export interface FoldedChat {
  /** The messages without the change records, in `at` order, with edits and reactions applied. */
  messages: MessageEntry[];
  /** Message ids in pinning order. */
  pinned: string[];
}

type Reaction = Extract<Change, { kind: "react" }>;

export function foldEntries(entries: readonly MessageEntry[]): FoldedChat {
  // Array sorting is stable: entries of equal `at` keep their order.
  const ordered = [...entries].sort((a, b) => a.at - b.at);
  const walked = new Map<string, MessageEntry>();
  const messages: MessageEntry[] = [];
  let pinned: string[] = [];
  for (const entry of ordered) {
    const { op } = entry;
    if (!op) {
      const copy = { ...entry };
      walked.set(copy.messageId, copy);
      messages.push(copy);
      continue;
    }
    if (op.kind === "pin") {
      pinned = pinned.filter((id) => id !== op.target);
      if (op.on && walked.has(op.target)) pinned.push(op.target);
      continue;
    }
    const target = walked.get(op.target);
    if (!target) continue;
    if (op.kind === "edit") {
      if (entry.from !== target.from) continue;
      target.text = op.text;
      target.edited = entry.at;
      if (op.emoji) target.emoji = op.emoji;
      else delete target.emoji;
    } else {
      react(target, entry.from, op);
    }
  }
  return { messages, pinned };
}

/** Each user has at most one reaction per message: the new one replaces the user's earlier one. */
function react(target: MessageEntry, reactor: string, reaction: Reaction): void {
  const reactions: Record<string, string[]> = {};
  for (const [emoji, users] of Object.entries(target.reactions ?? {})) {
    const others = users.filter((user) => user !== reactor);
    if (others.length > 0) reactions[emoji] = others;
  }
  if (reaction.on) {
    (reactions[reaction.emoji] ??= []).push(reactor);
    if (reaction.ref) target.reactionRefs = { ...target.reactionRefs, [reaction.emoji]: reaction.ref };
  }
  if (Object.keys(reactions).length > 0) target.reactions = reactions;
  else delete target.reactions;
}
