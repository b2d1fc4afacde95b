// What the chat view asks of the engine and the service, behind one seam: the page uses the real
// engine; tests and the benchmark give a context of their own.
import { createContext, useContext } from "react";
import { quickReplies, type QuickReply } from "../business";
import * as engine from "../engine";
import { identityOf } from "../engine/identities";
import { call } from "../engine/requests";
import type { CustomGroup } from "../emoji";
import type { Change, EmojiRef, MessageEntry } from "../message";
import { readOwnProfile } from "../profiles";
import { sendTyping } from "../realtime";
import { offeredEmoji } from "./offered-emoji";
import { checkSafetyNumber, type SafetyCheck } from "./safety-number";

export interface PeerFacts {
  /** "YYYY-MM" of joining, when known. */
  memberSince: string | null;
  usernameChangedRecently: boolean;
}

/** Custom emoji offered in a chat: the picker's groups and each code's reference. */
export interface OfferedEmoji {
  groups: CustomGroup[];
  refs: ReadonlyMap<string, EmojiRef>;
}

export interface ChatOperations {
  readDraft(chatId: string): Promise<string>;
  writeDraft(chatId: string, text: string): Promise<void>;
  cachedMessages(chatId: string): Promise<MessageEntry[] | null>;
  writeChatCache(chatId: string, entries: readonly MessageEntry[]): Promise<void>;
  firstPage(chatId: string): Promise<MessageEntry[]>;
  wholeArchive(chatId: string): Promise<MessageEntry[]>;
  reconcile(chat: engine.Chat): Promise<void>;
  shareProfile(chat: engine.Chat): Promise<void>;
  sendText(chat: engine.Chat, text: string, files: readonly engine.OutgoingFile[], progress: engine.Progress | undefined, options: engine.SendOptions): Promise<MessageEntry>;
  sendChange(chat: engine.Chat, change: Change, loud: boolean): Promise<MessageEntry>;
  markRead(chat: engine.Chat, upTo: number, receipt: boolean): Promise<void>;
  presence(userId: string): Promise<string>;
  deleteForMe(chatId: string, messageIds: readonly string[]): Promise<void>;
  revoke(entry: MessageEntry): Promise<void>;
  setChatPrefs(chatId: string, prefs: engine.ChatPrefs): Promise<void>;
  accept(requestId: string): Promise<void>;
  decline(requestId: string, chatId: string): Promise<void>;
  typing(chatId: string, userId: string): Promise<void>;
  peerFacts(chat: engine.Chat, userId: string): Promise<PeerFacts>;
  quickReplies(): Promise<QuickReply[]>;
  ownName(chat: engine.Chat): Promise<string>;
  safety(myId: string, peerId: string): Promise<SafetyCheck | null>;
  offeredEmoji(chat: engine.Chat): Promise<OfferedEmoji>;
  /** Live changes of the chat list's messages; answers the function that stops them. */
  subscribe(handlers: {
    message: (entry: MessageEntry) => void;
    revoked: (detail: { chatId: string; messageId: string }) => void;
    cleared: (detail: { chatId: string }) => void;
  }): () => void;
}

const MEMBER_SINCE = /^[0-9]{4}-(0[1-9]|1[0-2])$/;

async function peerFacts(chat: engine.Chat, userId: string): Promise<PeerFacts> {
  const record: { memberSince?: unknown; usernameChangedRecently?: unknown } = await call(identityOf(chat.as), (api) =>
    api.GET("/v1/users/{userId}", { params: { path: { userId } } }),
  );
  const since = typeof record.memberSince === "string" && MEMBER_SINCE.test(record.memberSince) ? record.memberSince : null;
  return { memberSince: since, usernameChangedRecently: record.usernameChangedRecently === true };
}

export const engineOperations: ChatOperations = {
  readDraft: engine.readDraft,
  writeDraft: engine.writeDraft,
  cachedMessages: engine.cachedMessages,
  writeChatCache: engine.writeChatCache,
  firstPage: async (chatId) => (await engine.archivePage(chatId)).entries,
  wholeArchive: engine.wholeArchive,
  reconcile: engine.reconcileChat,
  shareProfile: engine.sharePeerProfile,
  sendText: engine.sendText,
  sendChange: engine.sendChange,
  markRead: engine.markRead,
  presence: async (userId) => (await engine.queryPresence([userId]))[userId] ?? "hidden",
  deleteForMe: engine.deleteFromArchive,
  revoke: engine.revokeMessage,
  setChatPrefs: engine.setChatPrefs,
  accept: engine.acceptMessageRequest,
  decline: engine.declineMessageRequest,
  typing: sendTyping,
  peerFacts,
  quickReplies,
  ownName: async (chat) => (await readOwnProfile(chat.me)).name,
  safety: checkSafetyNumber,
  offeredEmoji,
  subscribe: ({ message, revoked, cleared }) => {
    const stops = [engine.onEngineEvent("message", message), engine.onEngineEvent("revoked", revoked), engine.onEngineEvent("cleared", cleared)];
    return () => stops.forEach((stop) => stop());
  },
};

export const ChatOperationsContext = createContext<ChatOperations>(engineOperations);

export const useChatOperations = (): ChatOperations => useContext(ChatOperationsContext);
