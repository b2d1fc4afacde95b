// A fake of the shell's seam for its component tests: chats, entries and answers the test sets, every call
// recorded, engine events raised by the test.
import { vi } from "vitest";
import type { AccountSession } from "../account-security/sessions";
import type { EngineEventName, EngineEvents, MessageRequest } from "../engine";
import { DEFAULT_NOTIFICATION_PREFS, type NotificationPrefs } from "../notifications";
import type { RealtimeHandlers } from "../realtime";
import type { ReadMarks } from "../vault/contents";
import { NO_OFFICIAL, type OfficialChannelState } from "./official";
import type { ShellEngine } from "./shell-engine";
import { ME, PERSONA } from "./testing";
import type { Chat } from "../engine";
import type { MessageEntry } from "../message";

type Handler = (detail: never) => void;

export class FakeShellEngine implements ShellEngine {
  chats: Chat[] = [];
  cached: Chat[] | null = null;
  archive: Record<string, MessageEntry[]> = {};
  marks: Record<string, ReadMarks> = {};
  requests = new Map<string, MessageRequest>();
  since = 0;
  official: OfficialChannelState = NO_OFFICIAL;
  prefs: NotificationPrefs = { ...DEFAULT_NOTIFICATION_PREFS };
  sessions: AccountSession[] = [];
  desktopShown = false;
  realtime: RealtimeHandlers | null = null;
  badge: number | null = null;
  listFails: Error | null = null;
  prefsFail: Error | null = null;
  forwardFails: unknown = null;
  private readonly handlers = new Map<EngineEventName, Set<Handler>>();
  private readonly prefsListeners = new Set<(prefs: NotificationPrefs) => void>();

  startMessaging = vi.fn();
  startPersonas = vi.fn(async () => undefined);
  loadPrivacy = vi.fn(async () => "full" as const);
  cachedChatList = vi.fn(async () => this.cached);
  cachedMessages = vi.fn(async () => null);
  listChats = vi.fn(async () => {
    if (this.listFails) throw this.listFails;
    return [...this.chats];
  });
  listMessageRequests = vi.fn(async () => new Map(this.requests));
  readMarks = vi.fn(async () => ({ ...this.marks }));
  archiveEntries = vi.fn(async (chatId: string) => [...(this.archive[chatId] ?? [])]);
  reconcileChats = vi.fn(async () => undefined);
  getChat = vi.fn(async (chatId: string) => {
    const chat = this.chats.find((held) => held.id === chatId);
    if (!chat) throw new Error("no such chat");
    return chat;
  });
  unreadBaseline = vi.fn(async () => this.since);
  isOwnIdentity = (userId: string) => userId === ME || userId === PERSONA;
  setChatPrefs = vi.fn(async (chatId: string, prefs: Partial<Chat>) => {
    if (this.prefsFail) throw this.prefsFail;
    this.chats = this.chats.map((chat) => (chat.id === chatId ? { ...chat, ...prefs } : chat));
  });
  deleteChat = vi.fn(async (chat: Chat) => {
    this.chats = this.chats.filter((held) => held.id !== chat.id);
  });
  markRead = vi.fn(async () => undefined);
  openSavedMessages = vi.fn(async () => {
    throw new Error("not used");
  });
  forwardMessage = vi.fn(async (_entry: MessageEntry, _chat: Chat, _senderName: string | null) => {
    if (this.forwardFails !== null) throw this.forwardFails;
  });
  queryPresence = vi.fn(async () => ({}));
  processInbox = vi.fn(async () => undefined);
  syncProfileKeys = vi.fn(async () => undefined);
  sharePeerProfile = vi.fn(async () => undefined);
  startRealtime = vi.fn((handlers: RealtimeHandlers) => {
    this.realtime = handlers;
  });
  stopRealtime = vi.fn(() => {
    this.realtime = null;
  });
  peerProfile = vi.fn(async () => ({ first: "", last: "", name: "", bio: "" }));
  readOwnProfile = vi.fn(async () => ({ first: "Ann", last: "", name: "Ann", bio: "" }));
  fetchOfficial = vi.fn(async () => this.official);
  showNotification = vi.fn(async () => this.desktopShown);
  notificationPrefs = () => this.prefs;
  playSound = vi.fn();
  showBadge = vi.fn((total: number) => {
    this.badge = total;
  });
  listSessions = vi.fn(async () => this.sessions);
  listApprovals = vi.fn(async () => []);
  hasHistoryKey = vi.fn(async () => true);

  onEngineEvent<E extends EngineEventName>(event: E, handler: (detail: EngineEvents[E]) => void): () => void {
    let set = this.handlers.get(event);
    if (!set) this.handlers.set(event, (set = new Set()));
    set.add(handler as Handler);
    return () => set.delete(handler as Handler);
  }

  raise<E extends EngineEventName>(event: E, detail: EngineEvents[E]): void {
    for (const handler of [...(this.handlers.get(event) ?? [])]) (handler as (detail: EngineEvents[E]) => void)(detail);
  }

  listeners(event: EngineEventName): number {
    return this.handlers.get(event)?.size ?? 0;
  }

  onNotificationPrefsChange(listener: (prefs: NotificationPrefs) => void): () => void {
    this.prefsListeners.add(listener);
    return () => this.prefsListeners.delete(listener);
  }

  changePrefs(prefs: Partial<NotificationPrefs>): void {
    this.prefs = { ...this.prefs, ...prefs };
    for (const listener of this.prefsListeners) listener(this.prefs);
  }
}
