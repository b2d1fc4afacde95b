// The chat menu's items, in order, hidden ones left out.
import type { Chat } from "../engine/chat";
import { isMuted } from "../engine/chat";

export type ChatMenuAction = "pin" | "unpin" | "mute" | "unmute" | "read" | "unread" | "archive" | "unarchive" | "delete";

export const MUTE_DAYS = 3650;

export function chatMenuItems(chat: Chat, unread: number, now = new Date()): ChatMenuAction[] {
  const self = chat.kind === "self";
  const items: ChatMenuAction[] = [chat.pinned ? "unpin" : "pin"];
  if (!self) items.push(isMuted(chat, now) ? "unmute" : "mute");
  if (unread > 0 || chat.markedUnread) items.push("read");
  else if (!self) items.push("unread");
  if (!self) items.push(chat.archived ? "unarchive" : "archive");
  items.push("delete");
  return items;
}

/** `mutedUntil` for muting: 3650 days ahead as an ISO text. */
export function muteUntil(now: number): string {
  return new Date(now + MUTE_DAYS * 86_400_000).toISOString();
}
