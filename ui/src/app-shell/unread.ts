// Unread counts and the badge total, recomputed from the current state on every change.
import { isMuted, type Chat } from "../engine/chat";
import type { MessageEntry } from "../message";
import type { ReadMarks } from "../vault/contents";
import { OFFICIAL_CHAT_ID } from "./fragments";

/** Until `since` is read nothing is unread. */
export const SINCE_UNKNOWN = Number.MAX_SAFE_INTEGER;

export interface UnreadState {
  chats: readonly Chat[];
  recent: Readonly<Record<string, readonly MessageEntry[]>>;
  marks: Readonly<Record<string, ReadMarks>>;
  since: number;
  isOwn: (userId: string) => boolean;
  /** The selected chat while the view is "chat", else null. */
  openChat: string | null;
}

export interface OfficialState {
  muted: boolean;
  unread: number;
}

/** The chat's messages from others after its read mark (`read`, else `since`); the open chat counts 0. */
export function unreadCount(chat: Chat, state: UnreadState): number {
  if (chat.id === state.openChat) return 0;
  const readUpTo = state.marks[chat.id]?.read ?? state.since;
  let count = 0;
  for (const entry of state.recent[chat.id] ?? []) if (!entry.op && !state.isOwn(entry.from) && entry.at > readUpTo) count += 1;
  return count;
}

/** Every chat's count (archived and persona chats too), muted ones only with `badgeMuted`, plus the channel's. */
export function badgeTotal(state: UnreadState, official: OfficialState, badgeMuted: boolean, now = new Date()): number {
  let total = 0;
  for (const chat of state.chats) if (badgeMuted || !isMuted(chat, now)) total += unreadCount(chat, state);
  const channelCounts = state.openChat !== OFFICIAL_CHAT_ID && (badgeMuted || !official.muted);
  return total + (channelCounts ? Math.max(0, official.unread) : 0);
}

/** "(n) Velmor" above 0, else the product name alone. */
export function badgeTitle(total: number, product: string): string {
  return total > 0 ? `(${total}) ${product}` : product;
}
