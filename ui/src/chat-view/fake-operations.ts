// A chat view's engine in memory, for the view's tests, the test pages and the benchmark: sends
// succeed at once, the archive holds what it is given, and events are raised by hand.
import type { Chat } from "../engine";
import type { MessageEntry } from "../message";
import type { ChatOperations } from "./operations";

type Handlers = Parameters<ChatOperations["subscribe"]>[0];

export interface FakeOperations extends ChatOperations {
  /** Raises an engine event to every subscribed view. */
  raise: { [E in keyof Handlers]: (detail: Parameters<Handlers[E]>[0]) => void };
}

export function fakeOperations(archive: readonly MessageEntry[] = [], overrides: Partial<ChatOperations> = {}): FakeOperations {
  const subscribed = new Set<Handlers>();
  const announce = (entry: MessageEntry) => {
    subscribed.forEach((handlers) => handlers.message(entry));
    return entry;
  };
  const base: ChatOperations = {
    readDraft: async () => "",
    writeDraft: async () => undefined,
    cachedMessages: async () => null,
    writeChatCache: async () => undefined,
    firstPage: async (chatId) => archive.filter((entry) => entry.chatId === chatId),
    wholeArchive: async (chatId) => archive.filter((entry) => entry.chatId === chatId),
    reconcile: async () => undefined,
    shareProfile: async () => undefined,
    sendText: async (chat: Chat, text, _files, _progress, options) =>
      announce({
        messageId: options.messageId ?? crypto.randomUUID(),
        chatId: chat.id,
        from: chat.me,
        at: Date.now(),
        text: text.trim(),
        ...(options.reply && { reply: options.reply }),
      }),
    sendChange: async (chat, change) =>
      announce({ messageId: crypto.randomUUID(), chatId: chat.id, from: chat.me, at: Date.now(), text: "", op: change }),
    markRead: async () => undefined,
    presence: async () => "hidden",
    deleteForMe: async () => undefined,
    revoke: async () => undefined,
    setChatPrefs: async () => undefined,
    accept: async () => undefined,
    decline: async () => undefined,
    typing: async () => undefined,
    peerFacts: async () => ({ memberSince: null, usernameChangedRecently: false }),
    quickReplies: async () => [],
    ownName: async () => "",
    safety: async () => null,
    offeredEmoji: async () => ({ groups: [], refs: new Map() }),
    subscribe: (handlers) => {
      subscribed.add(handlers);
      return () => subscribed.delete(handlers);
    },
  };
  return {
    ...base,
    ...overrides,
    raise: {
      message: (entry) => void announce(entry),
      revoked: (detail) => subscribed.forEach((handlers) => handlers.revoked(detail)),
      cleared: (detail) => subscribed.forEach((handlers) => handlers.cleared(detail)),
    },
  };
}
