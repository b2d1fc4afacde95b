export { chatFromRecord, isMuted, listsDevice, messageRequestKey, type Chat, type ChatDevice, type ChatPeer } from "./chat";
export { getChat } from "./chat-fetch";
export {
  cachedChatList,
  deleteChat,
  listChats,
  openChatWithUsername,
  openDirectChat,
  openSavedMessages,
  savedMessagesChatId,
  setAutoDelete,
  setChatPrefs,
  type ChatPrefs,
} from "./chats";
export { NotInChatYet, UnknownDevice } from "./errors";
export { onEngineEvent, type EngineEventName, type EngineEvents } from "./events";
export { commitChange, uploadGroupInfo, type CommitFields, type MadeCommit } from "./group-changes";
export { setEngineHooks, type EngineHooks } from "./hooks";
export {
  addPersona,
  identityOf,
  identityOfChat,
  isOwnIdentity,
  mainIdentity,
  personaIds,
  startMessaging,
  type Identity,
} from "./identities";
export { INBOX_PAGE, processInbox, processInboxOnce } from "./inbox";
export { processItem, type InboxItem, type ItemResult } from "./inbox-items";
export { JOIN_ATTEMPTS, joinFromGroupInfo } from "./join";
export { checkMemberDevices, retryAfterUnknownDevice } from "./member-check";
export { prefetchMemberKeys } from "./member-keys";
export {
  acceptMessageRequest,
  declineMessageRequest,
  listMessageRequests,
  type MessageRequest,
} from "./message-requests";
export { createPersona, listPersonas, personaName, startPersona, startPersonas, type Persona } from "./personas";
export { recheckChats, rejoinChats } from "./chat-memory";
export { RECONCILE_MIN_GAP, reconcileChat, reconcileChats } from "./reconcile";
export { reconcileOnce } from "./reconcile-once";
export { DEVICE_KEYS_MAX_AGE, isRegisteredKey } from "./registered-keys";
export { resetEngine } from "./reset";
