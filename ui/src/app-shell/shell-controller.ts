// The app shell's work on its state: loading the list, opening chats, the chat menu, the engine events and the
// notices of arriving messages. Background failures leave what is shown.
import { ApiError } from "../api/api-error";
import { NotInChatYet, type Chat, type EngineEvents } from "../engine";
import { translate } from "../i18n";
import type { MessageEntry } from "../message";
import type { PreviewMode } from "../notifications";
import { muteUntil, type ChatMenuAction } from "./chat-menu";
import { loadChatList } from "./list-load";
import { noticeText, noticeTitle } from "./notice-decision";
import { OFFICIAL_CHAT_ID } from "./fragments";
import { OfficialFeed } from "./official";
import { peerRequest } from "./row-fields";
import type { ShellEngine } from "./shell-engine";
import type { InAppNotice, ShellStore } from "./shell-store";
import { unreadCount } from "./unread";

export const NOTICE_SHOWN_MS = 5000;

const ignore = () => undefined;

/** The message of an `ApiError` or `NotInChatYet`, else the fallback text. */
export function failureText(error: unknown, fallback: string): string {
  return error instanceof ApiError || error instanceof NotInChatYet ? error.message : fallback;
}

/** A forward's failure: any error's own message, else "Could not forward.". */
export function forwardFailureText(error: unknown): string {
  return error instanceof Error && error.message !== "" ? error.message : translate("Could not forward.");
}

export class ShellController {
  previewMode: PreviewMode = "hidden";
  private noticeTimer: ReturnType<typeof setTimeout> | undefined;
  private readonly officialFeed: OfficialFeed;
  /** Entries that arrived live and were not yet seen in an archive page: a page fetched meanwhile keeps them. */
  private readonly arrivals = new Map<string, MessageEntry[]>();

  constructor(
    readonly engine: ShellEngine,
    readonly store: ShellStore,
  ) {
    this.officialFeed = new OfficialFeed(() => engine.fetchOfficial());
  }

  readonly isOwn = (userId: string): boolean => this.engine.isOwnIdentity(userId);

  /** One list load; rejects only when the list or the requests fail. */
  loadList(): Promise<Chat[]> {
    const { engine, store } = this;
    return loadChatList(
      {
        listChats: () => engine.listChats(),
        listMessageRequests: () => engine.listMessageRequests(),
        readMarks: () => engine.readMarks().catch(() => store.get().marks),
        archiveEntries: (chatId) => engine.archiveEntries(chatId),
        reconcile: (chats) => void engine.reconcileChats(chats).catch(ignore),
      },
      {
        list: (chats, requests) => store.update({ chats, requests, listArrived: true }),
        marks: (marks) => store.update({ marks, marksArrived: true }),
        entries: (chatId, entries) => store.update((data) => ({ recent: { ...data.recent, [chatId]: this.withArrivals(chatId, entries) } })),
        recent: (chatId) => store.get().recent[chatId],
      },
    );
  }

  /** The archive page, then the live arrivals it does not hold yet; those it holds are no longer kept apart. */
  private withArrivals(chatId: string, page: MessageEntry[]): MessageEntry[] {
    const inPage = new Set(page.map((entry) => entry.messageId));
    const waiting = (this.arrivals.get(chatId) ?? []).filter((entry) => !inPage.has(entry.messageId));
    if (waiting.length > 0) this.arrivals.set(chatId, waiting);
    else this.arrivals.delete(chatId);
    return [...page, ...waiting];
  }

  /** A list load whose failure is dropped. */
  reloadList(): void {
    this.loadList().catch(ignore);
  }

  /** The cached list, unless the live one arrived first, and each chat's cached messages beneath live ones. */
  async showCached(): Promise<void> {
    const cached = await this.engine.cachedChatList().catch(() => null);
    if (cached && !this.store.get().listArrived) this.store.update({ chats: cached });
    for (const chat of cached ?? []) {
      const entries = await this.engine.cachedMessages(chat.id).catch(() => null);
      if (entries) this.store.update((data) => (data.recent[chat.id] ? {} : { recent: { ...data.recent, [chat.id]: entries } }));
    }
  }

  reloadMarks(): void {
    this.engine.readMarks().then((marks) => this.store.update({ marks, marksArrived: true }), ignore);
  }

  reloadRequests(): void {
    this.engine.listMessageRequests().then((requests) => this.store.update({ requests }), ignore);
  }

  /** Fetches the chat's record again and puts it in place of the one listed. */
  refreshChat(chatId: string): void {
    this.engine.getChat(chatId).then(
      (fresh) => this.store.update((data) => ({ chats: data.chats.map((chat) => (chat.id === chatId ? fresh : chat)) })),
      ignore,
    );
  }

  select(chatId: string | null): void {
    this.store.update({ selection: chatId, view: "chat" });
  }

  /** Opening a row: selects it, clears its unread mark, and reads the requests and its record again. */
  openRow(chat: Chat): void {
    this.select(chat.id);
    if (chat.markedUnread) this.engine.setChatPrefs(chat.id, { markedUnread: false }).catch(ignore);
    this.reloadRequests();
    this.refreshChat(chat.id);
  }

  /** A chat just opened or started: the search cleared, the list reloaded and the chat selected. */
  opened(chat: Chat): void {
    this.store.update({ query: "", errorLine: null });
    this.reloadList();
    this.select(chat.id);
  }

  /** The Saved Messages row: creates or opens the self chat. */
  async openSaved(): Promise<void> {
    try {
      const chat = await this.engine.openSavedMessages();
      await this.loadList().catch(ignore);
      this.select(chat.id);
    } catch (error) {
      this.store.update({ errorLine: failureText(error, translate("Could not open the chat.")) });
    }
  }

  /** A chat menu action; "delete" is the dialog's and goes through `removeChat`. */
  async menuAction(chat: Chat, action: Exclude<ChatMenuAction, "delete">): Promise<void> {
    this.store.update({ errorLine: null });
    try {
      await this.runAction(chat, action);
      await this.loadList();
    } catch (error) {
      this.store.update({ errorLine: failureText(error, translate("Could not change the chat.")) });
    }
  }

  private async runAction(chat: Chat, action: Exclude<ChatMenuAction, "delete">): Promise<void> {
    const { engine } = this;
    switch (action) {
      case "pin":
      case "unpin":
        return engine.setChatPrefs(chat.id, { pinned: action === "pin" });
      case "mute":
      case "unmute":
        return engine.setChatPrefs(chat.id, { mutedUntil: action === "mute" ? muteUntil(Date.now()) : null });
      case "archive":
      case "unarchive":
        return engine.setChatPrefs(chat.id, { archived: action === "archive" });
      case "unread":
        return engine.setChatPrefs(chat.id, { markedUnread: true });
      case "read":
        return this.markChatRead(chat);
    }
  }

  private async markChatRead(chat: Chat): Promise<void> {
    if (chat.markedUnread) await this.engine.setChatPrefs(chat.id, { markedUnread: false });
    const fromOthers = (this.store.get().recent[chat.id] ?? []).filter((entry) => !entry.op && !this.isOwn(entry.from));
    const last = fromOthers.at(-1);
    if (last) {
      const incoming = peerRequest(chat, this.store.get().requests)?.direction === "incoming";
      await this.engine.markRead(chat, last.at, !incoming);
    }
    this.reloadMarks();
  }

  /** Forwards the entry to the chat; the chat is then selected and the list reloaded, a failure shown. */
  async forward(entry: MessageEntry, chat: Chat, senderName: string | null): Promise<void> {
    this.store.update({ errorLine: null });
    try {
      await this.engine.forwardMessage(entry, chat, senderName);
    } catch (error) {
      this.store.update({ errorLine: forwardFailureText(error) });
      return;
    }
    this.select(chat.id);
    this.reloadList();
  }

  /** The delete dialog's confirmation: the selection cleared when it was this chat, then cleared and removed. */
  async removeChat(chat: Chat, alsoForPeer: boolean): Promise<void> {
    this.store.update((data) => ({ errorLine: null, ...(data.selection === chat.id && { selection: null }) }));
    try {
      await this.engine.deleteChat(chat, chat.kind === "direct" && alsoForPeer);
      await this.loadList();
    } catch (error) {
      this.store.update({ errorLine: failureText(error, translate("Could not change the chat.")) });
    }
  }

  unread(chat: Chat): number {
    const data = this.store.get();
    return unreadCount(chat, { ...data, isOwn: this.isOwn, openChat: this.store.openChat() });
  }

  onTyping(chatId: string, userId: string): void {
    if (this.isOwn(userId)) return;
    this.store.update((data) => ({ typing: { ...data.typing, [chatId]: Date.now() } }));
  }

  onMessage(entry: MessageEntry): void {
    const { store } = this;
    const chat = store.chat(entry.chatId);
    const before = store.get().recent[entry.chatId] ?? [];
    if (!this.isOwn(entry.from)) {
      this.reloadRequests();
      if (chat && !before.some((earlier) => earlier.from === entry.from)) this.refreshChat(chat.id);
      if (chat) this.decideNotice(chat, entry, before).catch(ignore);
    }
    const waiting = (this.arrivals.get(entry.chatId) ?? []).filter((earlier) => earlier.messageId !== entry.messageId);
    this.arrivals.set(entry.chatId, [...waiting, entry]);
    store.update((data) => {
      const kept = (data.recent[entry.chatId] ?? []).filter((earlier) => earlier.messageId !== entry.messageId);
      return { recent: { ...data.recent, [entry.chatId]: [...kept, entry] }, typing: { ...data.typing, [entry.chatId]: 0 } };
    });
    if (!chat) this.loadNewChat(entry, before);
  }

  /** A message of a chat not listed yet (its first, processed beside the welcome) is told once the list holds it. */
  private loadNewChat(entry: MessageEntry, before: readonly MessageEntry[]): void {
    this.loadList()
      .then(() => {
        const listed = this.store.chat(entry.chatId);
        if (listed && !this.isOwn(entry.from)) return this.decideNotice(listed, entry, before);
      })
      .catch(ignore);
  }

  onRevoked({ chatId, messageId }: EngineEvents["revoked"]): void {
    const waiting = this.arrivals.get(chatId)?.filter((entry) => entry.messageId !== messageId);
    if (waiting) this.arrivals.set(chatId, waiting);
    this.store.update((data) => ({
      recent: { ...data.recent, [chatId]: (data.recent[chatId] ?? []).filter((entry) => entry.messageId !== messageId) },
    }));
  }

  onCleared({ chatId }: EngineEvents["cleared"]): void {
    this.arrivals.delete(chatId);
    this.store.update((data) => ({ recent: { ...data.recent, [chatId]: [] } }));
    // The list alone: the cleared chat's archive page would hold nothing new.
    Promise.all([this.engine.listChats(), this.engine.listMessageRequests()]).then(([chats, requests]) => {
      const gone = !chats.some((chat) => chat.id === chatId);
      this.store.update((data) => ({ chats, requests, listArrived: true, ...(gone && data.selection === chatId && { selection: null }) }));
    }, ignore);
  }

  onProfile({ userId }: EngineEvents["profile"]): void {
    for (const chat of this.store.get().chats) {
      if (chat.kind === "direct" && chat.peer?.id === userId) this.engine.sharePeerProfile(chat).catch(ignore);
    }
  }

  /** Subscribes to the engine events; answers the function that ends the subscriptions. */
  listen(): () => void {
    const { engine } = this;
    const ends = [
      engine.onEngineEvent("message", (entry) => this.onMessage(entry)),
      engine.onEngineEvent("revoked", (detail) => this.onRevoked(detail)),
      engine.onEngineEvent("cleared", (detail) => this.onCleared(detail)),
      engine.onEngineEvent("read", () => this.reloadMarks()),
      engine.onEngineEvent("chats", () => this.reloadList()),
      engine.onEngineEvent("profile", (detail) => this.onProfile(detail)),
    ];
    return () => {
      for (const end of ends) end();
      clearTimeout(this.noticeTimer);
    };
  }

  private async decideNotice(chat: Chat, entry: MessageEntry, before: readonly MessageEntry[]): Promise<void> {
    if (peerRequest(chat, this.store.get().requests)?.direction === "incoming") return;
    const profile = await this.engine.peerProfile(entry.from).catch(() => undefined);
    const openAndFocused = this.store.openChat() === chat.id && document.visibilityState === "visible" && document.hasFocus();
    const text = noticeText({
      chat,
      entry,
      recent: before,
      isOwn: this.isOwn,
      reactions: this.engine.notificationPrefs().reactions,
      openAndFocused,
    });
    if (text === null) return;
    await this.notify({ id: entry.messageId, chatId: chat.id, title: noticeTitle(profile?.name, chat.peer?.username), text });
  }

  /** The desktop notification, else the in-app notice; the sound with either. */
  async notify(notice: InAppNotice): Promise<void> {
    const shown = await this.engine.showNotification(notice, this.previewMode).catch(() => false);
    const { inApp } = this.engine.notificationPrefs();
    if (!shown && inApp) this.showNotice(notice);
    if (shown || inApp) this.engine.playSound();
  }

  private showNotice(notice: InAppNotice): void {
    clearTimeout(this.noticeTimer);
    this.store.update({ notice });
    this.noticeTimer = setTimeout(() => this.store.update({ notice: null }), NOTICE_SHOWN_MS);
  }

  /** Fetches the official channel (a failure changes nothing); a new message raises its notice. */
  async refreshOfficial(): Promise<void> {
    const shownNow = () => this.store.openChat() === OFFICIAL_CHAT_ID && document.visibilityState === "visible";
    const refreshed = await this.officialFeed.refresh(shownNow);
    if (!refreshed) return;
    this.store.update({ official: refreshed.channel });
    if (refreshed.notice) await this.notify(refreshed.notice);
  }
}
