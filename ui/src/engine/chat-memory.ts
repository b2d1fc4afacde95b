// What the engine keeps per chat for the page's life: the chat's users, when it was last
// reconciled, the reconciliation in flight, and the chats to re-check or rejoin once the inbox is
// drained.
import type { Chat } from "./chat";

/** Chat id → the chat as last fetched for its users (not kept for kind "group"). */
export const chatUsers = new Map<string, Chat>();
export const lastReconciledAt = new Map<string, number>();
export const reconciling = new Map<string, Promise<void>>();
/** Chats whose group changed or met an unknown device: reconciled once the inbox is drained. */
export const recheckChats = new Set<string>();
/** Chats whose commit could not be processed: forgotten and joined again once the inbox is drained. */
export const rejoinChats = new Set<string>();

/** The user ids of the chat: the identity's own and, when there is one, the peer's. */
export function memberUsers(chat: Chat): string[] {
  return chat.peer && chat.peer.id !== "" && chat.peer.id !== chat.me ? [chat.me, chat.peer.id] : [chat.me];
}

/** Whether a group member of this identity counts as one of the chat's users (own only for "self"). */
export function isChatUser(chat: Chat, userId: string): boolean {
  return userId === chat.me || (chat.kind !== "self" && chat.peer !== null && chat.peer.id === userId);
}

export function forgetChatMemory(): void {
  chatUsers.clear();
  lastReconciledAt.clear();
  reconciling.clear();
  recheckChats.clear();
  rejoinChats.clear();
}
