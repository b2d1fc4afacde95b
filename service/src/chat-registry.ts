// Chats: their members, the devices in each chat's MLS group, its epoch and published group info, and each
// member's own preferences.
import { randomUUID } from "node:crypto";

export type ChatKind = "direct" | "self";

export interface ChatPrefs {
  pinned: boolean;
  archived: boolean;
  markedUnread: boolean;
  mutedUntil: string | null;
  /** Left out of the member's chat list until the chat is opened again or a message arrives. */
  hidden: boolean;
}

export interface GroupInfo {
  epoch: number;
  bytes: Buffer;
}

export interface Chat {
  id: string;
  kind: ChatKind;
  /** User or persona ids: two for a direct chat, one for "self". */
  members: string[];
  epoch: number;
  /** The ids of the devices in the chat's group, in the order they joined. */
  devices: string[];
  groupInfo?: GroupInfo;
  autoDeleteSeconds: number;
  prefs: Map<string, ChatPrefs>;
  /** When the chat was made or last got a message; the chat list is ordered by it. */
  activeAt: number;
}

const defaultPrefs = (): ChatPrefs => ({
  pinned: false,
  archived: false,
  markedUnread: false,
  mutedUntil: null,
  hidden: false,
});

export class ChatRegistry {
  private readonly chats = new Map<string, Chat>();

  clear(): void {
    this.chats.clear();
  }

  get(chatId: string): Chat | undefined {
    return this.chats.get(chatId);
  }

  /** The member's chats, the most recently active first. */
  chatsOf(userId: string): Chat[] {
    return [...this.chats.values()]
      .filter((chat) => chat.members.includes(userId))
      .sort((a, b) => b.activeAt - a.activeAt);
  }

  /** The user's chat of that kind, with that peer when one is named. */
  find(userId: string, kind: ChatKind, peerId?: string): Chat | undefined {
    return this.chatsOf(userId).find(
      (chat) => chat.kind === kind && (peerId === undefined || chat.members.includes(peerId)),
    );
  }

  create(kind: ChatKind, members: string[], devices: string[], autoDeleteSeconds: number, now: number): Chat {
    const chat: Chat = {
      id: randomUUID(),
      kind,
      members,
      epoch: 0,
      devices,
      autoDeleteSeconds,
      prefs: new Map(members.map((member) => [member, defaultPrefs()])),
      activeAt: now,
    };
    this.chats.set(chat.id, chat);
    return chat;
  }

  prefsOf(chat: Chat, userId: string): ChatPrefs {
    let prefs = chat.prefs.get(userId);
    if (!prefs) chat.prefs.set(userId, (prefs = defaultPrefs()));
    return prefs;
  }
}
