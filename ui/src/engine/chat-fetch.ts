// Fetching one chat afresh for its identity.
import { chatFromRecord, type Chat } from "./chat";
import { chatUsers } from "./chat-memory";
import { chatPersona, identityOf, learnChatIdentity, type Identity } from "./identities";
import { call } from "./requests";

/** GET "/v1/chats/{chatId}" with the identity's client (by default the one the chat belongs to). */
export async function getChat(chatId: string, identity: Identity = identityOf(chatPersona(chatId))): Promise<Chat> {
  const record = await call(identity, (api) => api.GET("/v1/chats/{chatId}", { params: { path: { chatId } } }));
  const chat = chatFromRecord(record, identity.personaId, identity.userId);
  if (chat.id !== "") learnChatIdentity(chat.id, identity.personaId);
  return chat;
}

/** The chat's users as kept for the page, else from a fresh fetch (kept unless the chat is a "group"). */
export async function chatWithUsers(chatId: string, identity: Identity): Promise<Chat> {
  const kept = chatUsers.get(chatId);
  if (kept && kept.as === identity.personaId) return kept;
  const chat = await getChat(chatId, identity);
  if (chat.kind !== "group") chatUsers.set(chatId, chat);
  return chat;
}
