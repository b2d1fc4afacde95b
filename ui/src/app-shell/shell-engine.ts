// What the app shell asks of the engine, the profiles, the notifications and the session list: one seam, so the
// shell runs on the real modules in the page and on a fake in its tests.
import type { AccountSession } from "../account-security/sessions";
import type { LoginApproval } from "../account-security/approvals";
import type { Chat, ChatPrefs, EngineEventName, EngineEvents, MessageRequest } from "../engine";
import type { MessageEntry } from "../message";
import type { MessageNotice, NotificationPrefs, PreviewMode } from "../notifications";
import type { Profile } from "../profiles";
import type { RealtimeHandlers } from "../realtime";
import type { ReadMarks } from "../vault/contents";
import type { OfficialChannelState } from "./official";

export interface ShellEngine {
  startMessaging(userId: string, deviceId: string): void;
  /** Starts every persona (a failing one skipped). */
  startPersonas(): Promise<void>;
  /** Loads the privacy flags; answers the notification preview mode. */
  loadPrivacy(): Promise<PreviewMode>;
  cachedChatList(): Promise<Chat[] | null>;
  cachedMessages(chatId: string): Promise<MessageEntry[] | null>;
  listChats(): Promise<Chat[]>;
  listMessageRequests(): Promise<Map<string, MessageRequest>>;
  readMarks(): Promise<Record<string, ReadMarks>>;
  /** The chat's newest archive page, oldest first. */
  archiveEntries(chatId: string): Promise<MessageEntry[]>;
  reconcileChats(chats: readonly Chat[]): Promise<void>;
  getChat(chatId: string): Promise<Chat>;
  unreadBaseline(): Promise<number>;
  isOwnIdentity(userId: string): boolean;
  setChatPrefs(chatId: string, prefs: ChatPrefs): Promise<void>;
  deleteChat(chat: Chat, forEveryone: boolean): Promise<void>;
  markRead(chat: Chat, upTo: number, sendReadReceipt: boolean): Promise<void>;
  openSavedMessages(): Promise<Chat>;
  /** Sends the entry's text and files to the chat as a forward, naming its sender when one is given. */
  forwardMessage(entry: MessageEntry, chat: Chat, senderName: string | null): Promise<unknown>;
  queryPresence(userIds: readonly string[]): Promise<Record<string, string>>;
  processInbox(): Promise<void>;
  syncProfileKeys(): Promise<void>;
  sharePeerProfile(chat: Chat): Promise<void>;
  startRealtime(handlers: RealtimeHandlers): void;
  stopRealtime(): void;
  onEngineEvent<E extends EngineEventName>(event: E, handler: (detail: EngineEvents[E]) => void): () => void;
  peerProfile(userId: string): Promise<Profile>;
  readOwnProfile(userId: string): Promise<Profile>;
  fetchOfficial(): Promise<OfficialChannelState>;
  /** Whether a desktop notification was shown. */
  showNotification(notice: MessageNotice, mode: PreviewMode): Promise<boolean>;
  notificationPrefs(): NotificationPrefs;
  onNotificationPrefsChange(listener: (prefs: NotificationPrefs) => void): () => void;
  playSound(): void;
  /** The title, the web badging calls and the launcher badge. */
  showBadge(total: number): void;
  listSessions(): Promise<AccountSession[]>;
  listApprovals(): Promise<LoginApproval[]>;
  hasHistoryKey(): Promise<boolean>;
}
