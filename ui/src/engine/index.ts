export { chatFromRecord, isMuted, listsDevice, messageRequestKey, type Chat, type ChatDevice, type ChatPeer } from "./chat";
export { CLOCK_SKEW_LIMIT, type MessageItemResult } from "./app-items";
export {
  ARCHIVE_MAX_PAGES,
  ARCHIVE_PAGE,
  archivePage,
  searchMessages,
  SEARCH_MIN_CHARS,
  wholeArchive,
  type ArchivePage,
} from "./archive-read";
export { ARCHIVE_UPLOAD_BATCH, uploadArchive } from "./archive-queue";
export { attachmentOwner } from "./attachment-owners";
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
export { forwardsAllowed } from "./forwards-allowed";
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
export { cachedMessages, writeChatCache } from "./message-cache";
export {
  PRESENCE_MAX_IDS,
  presenceLabel,
  presenceLabels,
  queryPresence,
  searchUsers,
  type FoundUser,
  type PresenceStatus,
} from "./people";
export { pickEmoji } from "./pick-emoji";
export { getPrivacy, putPrivacy, type PrivacySettings, type WholePrivacySettings } from "./privacy";
export {
  recordProfileShared,
  resetOwnProfileCache,
  selectProfileKeys,
  shareProfileWithAll,
  sharePeerProfile,
  syncProfileKeys,
} from "./profile-share";
export { markRead, readMarks, unreadBaseline } from "./receipts";
export { isConnected, RELATIONSHIP_TTL } from "./relationships";
export { setEngineSeams, type EngineSeams, type UploadedFile } from "./seams";
export {
  clearHistory,
  deleteFromArchive,
  forwardMessage,
  forwardName,
  revokeMessage,
  SEND_ERRORS,
  SEND_RECONCILE_AFTER,
  sendChange,
  sendText,
  type OutgoingFile,
  type Progress,
  type SendOptions,
} from "./send";
export { isQuiet, sendContent } from "./send-content";
export { readDraft, writeDraft } from "./unsent-texts";
export { createPersona, listPersonas, personaName, startPersona, startPersonas, type Persona } from "./personas";
export { recheckChats, rejoinChats } from "./chat-memory";
export { RECONCILE_MIN_GAP, reconcileChat, reconcileChats } from "./reconcile";
export { reconcileOnce } from "./reconcile-once";
export { DEVICE_KEYS_MAX_AGE, isRegisteredKey } from "./registered-keys";
export { resetEngine } from "./reset";
