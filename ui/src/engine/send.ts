// Sending texts and changes, forwards, deleting for everyone or for this user, and clearing a chat.
import { translate } from "../i18n";
import { base64url } from "../codec/base64";
import {
  MAX_FILES,
  MAX_TEXT_CHARS,
  type Attachment,
  type AttachmentKind,
  type Change,
  type EmojiRef,
  type MessageEntry,
  type OpContent,
  type Reply,
  type TextContent,
} from "../message";
import { dropPendingArchive, startArchiveUpload } from "./archive-queue";
import { recordAttachmentOwners } from "./attachment-owners";
import type { Chat } from "./chat";
import { lastReconciledAt, reconciling } from "./chat-memory";
import { newDeleteToken } from "./delete-token";
import { raiseEngineEvent } from "./events";
import { forwardsAllowed } from "./forwards-allowed";
import { identityOf, identityOfChat, isOwnIdentity } from "./identities";
import { appendAllToCache, dropChatCache } from "./message-cache";
import { pickEmoji } from "./pick-emoji";
import { reconcileChat } from "./reconcile";
import { isConnected } from "./relationships";
import { call } from "./requests";
import { engineSeams } from "./seams";
import { isQuiet, sendInChat } from "./send-content";

/** A chat reconciled longer ago than this is reconciled before a text is sent. */
export const SEND_RECONCILE_AFTER = 20_000;
const MAX_FORWARD_NAME_CHARS = 130;
const MESSAGE_ID = /^[0-9a-f-]{36}$/;

export const SEND_ERRORS = {
  tooLong: "Messages can be up to 4096 characters.",
  empty: "Write a message or add a file.",
  tooManyFiles: "Up to 10 files per message.",
  ownEmojiAnonymous: "Your own emoji can’t be used in an anonymous chat.",
  notOwn: "Only your own messages can be deleted for everyone.",
} as const;

export interface OutgoingFile {
  kind: AttachmentKind;
  name: string;
  data: Uint8Array;
  size: number;
  w?: number;
  h?: number;
  spoiler?: boolean;
  once?: boolean;
}

export interface SendOptions {
  messageId?: string;
  reply?: Reply;
  fwd?: boolean;
  fwdName?: string;
  silent?: boolean;
  emoji?: readonly EmojiRef[];
}

export type Progress = (done: number, total: number) => void;

const expiryOf = (chat: Chat, at: number) => (chat.autoDeleteSeconds > 0 ? at + chat.autoDeleteSeconds * 1000 : undefined);

async function reconcileIfStale(chat: Chat): Promise<void> {
  const last = lastReconciledAt.get(chat.id);
  if (last === undefined || Date.now() - last > SEND_RECONCILE_AFTER) await reconcileChat(chat).catch(() => undefined);
  await reconciling.get(chat.id)?.catch(() => undefined);
}

async function uploadAll(chat: Chat, files: readonly OutgoingFile[], progress?: Progress): Promise<Attachment[]> {
  const identity = identityOf(chat.as);
  const total = files.reduce((sum, file) => sum + file.size, 0);
  const attachments: Attachment[] = [];
  let before = 0;
  for (const file of files) {
    const uploaded = await engineSeams.uploadFile(chat.id, file.data, identity, (done) => progress?.(before + done, total));
    before += file.size;
    progress?.(before, total);
    const attachment: Attachment = {
      fileId: uploaded.fileId,
      key: base64url.encode(uploaded.key),
      kind: file.kind,
      name: file.name,
      size: file.size,
    };
    if (file.w !== undefined && file.h !== undefined) Object.assign(attachment, { w: file.w, h: file.h });
    if (file.kind.startsWith("image/")) {
      if (file.spoiler) attachment.spoiler = true;
      if (file.once) attachment.once = true;
    }
    attachments.push(attachment);
  }
  return attachments;
}

/** After the service took it: cache (with the history key the send read), event and archive upload. */
function announce(chat: Chat, entry: MessageEntry, historyKey: Uint8Array | null): MessageEntry {
  recordAttachmentOwners([entry], chat.as);
  appendAllToCache([entry], historyKey).catch(() => undefined);
  raiseEngineEvent("message", entry);
  startArchiveUpload(identityOf(chat.as));
  return entry;
}

export async function sendText(
  chat: Chat,
  rawText: string,
  files: readonly OutgoingFile[] = [],
  progress?: Progress,
  options: SendOptions = {},
): Promise<MessageEntry> {
  const text = rawText.trim();
  if (text.length > MAX_TEXT_CHARS) throw new Error(translate(SEND_ERRORS.tooLong));
  if (text === "" && files.length === 0) throw new Error(translate(SEND_ERRORS.empty));
  if (files.length > MAX_FILES) throw new Error(translate(SEND_ERRORS.tooManyFiles));
  await reconcileIfStale(chat);
  const attachments = await uploadAll(chat, files, progress);
  const messageId = options.messageId !== undefined && MESSAGE_ID.test(options.messageId) ? options.messageId : crypto.randomUUID();
  const at = Date.now();
  const exp = expiryOf(chat, at);
  const token = await newDeleteToken();
  const fa = await forwardsAllowed(chat, (userId) => isConnected(userId, identityOf(chat.as)));
  const emoji = pickEmoji(chat, text, options.emoji ?? []);
  const fields = {
    ...(attachments.length > 0 && { files: attachments }),
    ...(options.reply && { reply: options.reply }),
    ...(options.fwd && { fwd: true as const }),
    ...(options.fwd && options.fwdName && { fwdName: options.fwdName.slice(0, MAX_FORWARD_NAME_CHARS) }),
    ...(options.silent && { silent: true as const }),
    ...(fa && { fa: true as const }),
    ...(emoji.length > 0 && { emoji }),
  };
  const content: TextContent = { v: 1, id: messageId, t: "text", text, at, ...(exp !== undefined && { exp }), ...fields };
  const entry: MessageEntry = {
    messageId,
    chatId: chat.id,
    from: chat.me,
    at,
    text,
    ...(exp !== undefined && { exp }),
    deleteToken: token.token,
    ...fields,
  };
  const historyKey = await sendInChat(chat, {
    content,
    tokenHash: token.hash,
    fileIds: attachments.map((file) => file.fileId),
    quiet: isQuiet(content),
    entry,
  });
  return announce(chat, entry, historyKey);
}

export async function sendChange(chat: Chat, change: Change, loud = false): Promise<MessageEntry> {
  if (chat.as !== null && change.kind === "react" && change.ref?.k !== undefined) {
    throw new Error(translate(SEND_ERRORS.ownEmojiAnonymous));
  }
  const op: Change = change.kind === "edit" ? editWithEmoji(chat, change) : change;
  const messageId = crypto.randomUUID();
  const at = Date.now();
  const exp = expiryOf(chat, at);
  const { hash } = await newDeleteToken();
  const content: OpContent = { v: 1, id: messageId, t: "op", op, at, ...(exp !== undefined && { exp }) };
  const entry: MessageEntry = { messageId, chatId: chat.id, from: chat.me, at, text: "", op, ...(exp !== undefined && { exp }) };
  return announce(chat, entry, await sendInChat(chat, { content, tokenHash: hash, quiet: isQuiet(content, loud), entry }));
}

function editWithEmoji(chat: Chat, edit: Extract<Change, { kind: "edit" }>): Change {
  const { emoji: given, ...rest } = edit;
  const emoji = pickEmoji(chat, edit.text, given ?? []);
  return emoji.length > 0 ? { ...rest, emoji } : rest;
}

/** The name a forward of the entry carries: its own forward name, else the author's when the entry allows it. */
export function forwardName(entry: MessageEntry, authorName: string | null): string | null {
  if (entry.fwd) return entry.fwdName ?? null;
  if (authorName !== null && (isOwnIdentity(entry.from) || entry.fa)) return authorName;
  return null;
}

/** Sends the entry's text and attachments again in the chat as a forward. */
export async function forwardMessage(entry: MessageEntry, chat: Chat, authorName: string | null): Promise<MessageEntry> {
  const files: OutgoingFile[] = [];
  for (const file of entry.files ?? []) {
    const data = await engineSeams.downloadAttachment(entry.chatId, file);
    files.push({ kind: file.kind, name: file.name, data, size: file.size, ...(file.w !== undefined && { w: file.w, h: file.h }) });
  }
  return sendText(chat, entry.text, files, undefined, {
    fwd: true,
    ...(authorName !== null && { fwdName: authorName }),
    ...(entry.emoji && { emoji: entry.emoji }),
  });
}

/** Deletes the user's own message for everyone with its delete token. */
export async function revokeMessage(entry: MessageEntry): Promise<void> {
  const { deleteToken } = entry;
  if (deleteToken === undefined) throw new Error(translate(SEND_ERRORS.notOwn));
  const identity = identityOfChat(entry.chatId);
  await call(identity, (api) =>
    api.POST("/v1/messages/revoke", { body: { chatId: entry.chatId, messageId: entry.messageId, deleteToken } }),
  );
  await identity.vault.update((contents) => {
    dropPendingArchive(contents, entry.chatId, entry.messageId);
    return { contents, result: undefined };
  });
  await dropChatCache(entry.chatId);
  raiseEngineEvent("revoked", { chatId: entry.chatId, messageId: entry.messageId });
}

/** Removes messages from this user's archive only. */
export async function deleteFromArchive(chatId: string, messageIds: readonly string[]): Promise<void> {
  await call(identityOfChat(chatId), (api) => api.POST("/v1/archive/delete", { body: { chatId, messageIds: [...messageIds] } }));
  await dropChatCache(chatId);
  for (const messageId of messageIds) raiseEngineEvent("revoked", { chatId, messageId });
}

export async function clearHistory(chatId: string, forEveryone: boolean): Promise<void> {
  await call(identityOfChat(chatId), (api) => api.POST("/v1/messages/clear", { body: { chatId, forEveryone } }));
  await dropChatCache(chatId);
  raiseEngineEvent("cleared", { chatId });
}
