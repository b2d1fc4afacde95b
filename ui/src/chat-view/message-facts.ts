// What a bubble shows of a message: an own message's state, the quote line, the reactions that are
// drawn, and the replies and edits the composer makes from messages.
import type { Change, EmojiRef, MessageEntry, Reply } from "../message";
import { MAX_QUOTE_PART_CHARS, QUICK_REACTIONS } from "../message";
import type { DeliveryStatus } from "../kit";
import { plainText } from "../text";

const MAX_QUOTE_CHARS = 200;

export function ownStatus(entry: MessageEntry, peerRead: number, peerDelivered: number): DeliveryStatus {
  if (entry.pending) return "sending";
  if (entry.at <= peerRead) return "read";
  if (entry.at <= peerDelivered) return "delivered";
  return "sent";
}

export type QuoteLine = { found: true; text: string } | { found: false };

/** The quoted part in curly quotes when the quoted message still holds it, else the message's plain text, else "File". */
export function quoteLine(reply: Reply, quoted: MessageEntry | undefined, fileLabel: string): QuoteLine {
  if (!quoted) return { found: false };
  const whole = plainText(quoted.text);
  if (reply.part && reply.text !== "" && whole.includes(reply.text)) return { found: true, text: `“${reply.text}”` };
  return { found: true, text: whole === "" ? fileLabel : whole };
}

/** The emoji drawn under a message: those with a user and either a custom reference or among the quick reactions. */
export function shownReactions(entry: MessageEntry, myId: string): Array<{ emoji: string; count: number; mine: boolean; ref?: EmojiRef }> {
  return Object.entries(entry.reactions ?? {})
    .filter(([emoji, users]) => users.length > 0 && (entry.reactionRefs?.[emoji] !== undefined || QUICK_REACTIONS.includes(emoji)))
    .map(([emoji, users]) => {
      const ref = entry.reactionRefs?.[emoji];
      return { emoji, count: users.length, mine: users.includes(myId), ...(ref && { ref }) };
    });
}

/** A pick of the reaction picker: a custom code offered to the user, or one of the quick reactions; anything else is none. */
export function reactionPick(value: string, customRefs: ReadonlyMap<string, EmojiRef>): { emoji: string; ref?: EmojiRef } | null {
  const ref = customRefs.get(value);
  if (ref) return { emoji: value, ref };
  return QUICK_REACTIONS.includes(value) ? { emoji: value } : null;
}

/** The op that toggles the user's reaction, and whether it is sent with a notification. */
export function reactionToggle(entry: MessageEntry, myId: string, emoji: string, ref?: EmojiRef): { change: Change; loud: boolean } {
  const on = !(entry.reactions?.[emoji] ?? []).includes(myId);
  const kept = ref ?? entry.reactionRefs?.[emoji];
  return { change: { kind: "react", target: entry.messageId, emoji, on, ...(kept && { ref: kept }) }, loud: entry.from !== myId };
}

/** The user's newest own message that ArrowUp edits: sent, with text and without files. */
export function lastEditable(messages: readonly MessageEntry[], myId: string): MessageEntry | undefined {
  for (let index = messages.length - 1; index >= 0; index -= 1) {
    const entry = messages[index]!;
    if (entry.from === myId && !entry.pending && entry.text !== "" && !entry.files?.length && !entry.unsupported) return entry;
  }
  return undefined;
}

/** The reply a send carries: the selected part, else the start of the quoted message's text, else "File". */
export function replyOf(target: MessageEntry, part: string | null, fileLabel: string): Reply {
  if (part) return { id: target.messageId, from: target.from, text: part.slice(0, MAX_QUOTE_PART_CHARS), part: true };
  const text = target.text === "" && target.files?.length ? fileLabel : target.text.slice(0, MAX_QUOTE_CHARS);
  return { id: target.messageId, from: target.from, text };
}

/** The text selected inside the element, white space collapsed and trimmed; "" when the selection lies elsewhere. */
export function selectedPart(selection: Selection | null, element: Element): string {
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return "";
  const range = selection.getRangeAt(0);
  if (!element.contains(range.commonAncestorContainer)) return "";
  return selection.toString().replace(/\s+/g, " ").trim();
}

const EMOJI_CODES = /:([a-z0-9_]{2,32}):/g;

/** The custom emoji references of a text: for each code's first use, the reference offered for it. */
export function emojiRefsFor(text: string, refs: ReadonlyMap<string, EmojiRef>): EmojiRef[] {
  const taken = new Set<string>();
  const found: EmojiRef[] = [];
  for (const [code] of text.matchAll(EMOJI_CODES)) {
    const ref = refs.get(code);
    if (taken.has(code) || !ref) continue;
    taken.add(code);
    found.push(ref);
  }
  return found;
}
