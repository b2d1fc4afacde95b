// Records for the shell's tests: chats and entries with the fields the shell reads.
import type { Chat } from "../engine/chat";
import type { MessageEntry } from "../message";

export const ME = "00000000-0000-4000-8000-000000000001";
export const PERSONA = "00000000-0000-4000-8000-000000000002";

export function testChat(id: string, fields: Partial<Chat> = {}): Chat {
  return {
    id,
    as: null,
    me: ME,
    kind: "direct",
    epoch: 1,
    autoDeleteSeconds: 0,
    pinned: false,
    archived: false,
    markedUnread: false,
    mutedUntil: null,
    peer: { id: `peer-${id}`, username: `user_${id}`, badges: {} },
    devices: [],
    joinInfo: false,
    ...fields,
  };
}

export function testEntry(chatId: string, messageId: string, at: number, fields: Partial<MessageEntry> = {}): MessageEntry {
  return { messageId, chatId, from: `peer-${chatId}`, at, text: `text ${messageId}`, ...fields };
}
