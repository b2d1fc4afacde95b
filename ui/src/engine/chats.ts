// The chat operations: the list of every identity's chats, opening a direct chat or Saved
// Messages, preferences, auto-delete and deleting a chat.
import { deviceCache } from "../vault";
import { chatFromRecord, type Chat } from "./chat";
import { getChat } from "./chat-fetch";
import { raiseEngineEvent } from "./events";
import {
  allIdentities,
  identityOf,
  identityOfChat,
  isPersonaStarted,
  learnChatIdentity,
  mainIdentity,
  type Identity,
} from "./identities";
import { reconcileChat } from "./reconcile";
import { call } from "./requests";

let savedMessages: string | null = null;

/** The id of the main identity's "self" chat, once a chat list has shown it. */
export function savedMessagesChatId(): string | null {
  return savedMessages;
}

async function chatsOf(identity: Identity): Promise<Chat[]> {
  const { chats } = await call(identity, (api) => api.GET("/v1/chats"));
  const list = (Array.isArray(chats) ? chats : []).map((record) => chatFromRecord(record, identity.personaId, identity.userId));
  for (const chat of list) if (chat.id !== "") learnChatIdentity(chat.id, identity.personaId);
  return list;
}

/** Writes the list to the device cache when the vault holds a history key; not waited for, failures ignored. */
function cacheList(list: Chat[]): void {
  (async () => {
    const { historyKey } = await mainIdentity().vault.read();
    if (historyKey) await deviceCache.writeList(historyKey, list);
  })().catch(() => undefined);
}

/** Every identity's chats, main first; a persona whose list fails is left out. */
export async function listChats(): Promise<Chat[]> {
  const [main, ...personas] = allIdentities();
  const mainChats = await chatsOf(main!);
  const self = mainChats.find((chat) => chat.kind === "self");
  if (self) savedMessages = self.id;
  const personaChats = await Promise.all(personas.map((persona) => chatsOf(persona).catch(() => [])));
  const list = [...mainChats, ...personaChats.flat()];
  cacheList(list);
  return list;
}

const isCachedChat = (value: unknown): value is Chat =>
  typeof value === "object" &&
  value !== null &&
  typeof (value as Chat).id === "string" &&
  ((value as Chat).as === null || typeof (value as Chat).as === "string");

/** The chat list from the device cache, with the chats of identities that are not started left out. */
export async function cachedChatList(): Promise<Chat[] | null> {
  try {
    const { historyKey } = await mainIdentity().vault.read();
    if (!historyKey) return null;
    const cached = await deviceCache.readList<unknown>(historyKey);
    if (!Array.isArray(cached)) return null;
    const list = cached.filter(isCachedChat).filter((chat) => chat.as === null || isPersonaStarted(chat.as));
    for (const chat of list) learnChatIdentity(chat.id, chat.as);
    return list;
  } catch {
    return null;
  }
}

async function opened(identity: Identity, record: unknown): Promise<Chat> {
  const chat = chatFromRecord(record, identity.personaId, identity.userId);
  learnChatIdentity(chat.id, identity.personaId);
  await reconcileChat(chat);
  raiseEngineEvent("chats");
  return getChat(chat.id, identity);
}

/** Opens (or creates) the direct chat with the user, as the persona or the main identity, and reconciles it. */
export async function openDirectChat(userId: string, personaId: string | null = null): Promise<Chat> {
  const identity = identityOf(personaId);
  return opened(identity, await call(identity, (api) => api.POST("/v1/chats/direct", { body: { userId } })));
}

export async function openChatWithUsername(username: string): Promise<Chat> {
  const { id } = await call(mainIdentity(), (api) => api.POST("/v1/users/resolve", { body: { username } }));
  return openDirectChat(id, null);
}

export async function openSavedMessages(): Promise<Chat> {
  const identity = mainIdentity();
  return opened(identity, await call(identity, (api) => api.POST("/v1/chats/self")));
}

export interface ChatPrefs {
  pinned?: boolean;
  archived?: boolean;
  markedUnread?: boolean;
  /** ISO text, or null to unmute. */
  mutedUntil?: string | null;
  hidden?: true;
}

export async function setChatPrefs(chatId: string, fields: ChatPrefs): Promise<void> {
  await call(identityOfChat(chatId), (api) =>
    api.PUT("/v1/chats/{chatId}/prefs", { params: { path: { chatId } }, body: fields }),
  );
  raiseEngineEvent("chats");
}

export async function setAutoDelete(chatId: string, seconds: number): Promise<void> {
  await call(identityOfChat(chatId), (api) =>
    api.PUT("/v1/chats/{chatId}/settings", { params: { path: { chatId } }, body: { autoDeleteSeconds: seconds } }),
  );
}

/** Clears the chat and takes it off the list; for everyone only when asked and the chat is "direct". */
export async function deleteChat(chat: Chat, forEveryone: boolean): Promise<void> {
  const body = { chatId: chat.id, forEveryone: forEveryone && chat.kind === "direct", removeChat: true };
  await call(identityOf(chat.as), (api) => api.POST("/v1/messages/clear", { body }));
  raiseEngineEvent("cleared", { chatId: chat.id });
}

export function forgetSavedMessages(): void {
  savedMessages = null;
}
