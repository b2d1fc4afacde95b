// `MessageContent`: the versioned JSON record that is the whole plaintext of one MLS application
// message, and the strict reading every received record passes.
import { fail, MESSAGE_ERRORS } from "./errors";
import {
  attachmentsOf,
  changeOf,
  emojiRefsOf,
  profileKeysOf,
  replyOf,
  textFlagsOf,
  type Change,
  type ProfileKeys,
  type TextFields,
} from "./fields";
import { isRecord, isText, isTime, isUuid, MAX_RECEIPT_PROFILES, MAX_TEXT_CHARS } from "./rules";

interface ContentHead {
  v: 1;
  id: string;
  at: number;
}

export interface TextContent extends ContentHead, TextFields {
  t: "text";
  text: string;
  exp?: number;
}

export type ReceiptKind = "delivered" | "read";

export interface ReceiptContent extends ContentHead {
  t: "receipt";
  upTo: number;
  kind: ReceiptKind;
  chat?: string;
  profiles?: Record<string, ProfileKeys>;
}

export interface OpContent extends ContentHead {
  t: "op";
  op: Change;
  exp?: number;
}

export interface ProfileContent extends ContentHead {
  t: "profile";
  keys: ProfileKeys;
}

/** A record of a kind this version does not know. */
export interface UnknownContent extends ContentHead {
  t: "unknown";
}

export type MessageContent = TextContent | ReceiptContent | OpContent | ProfileContent | UnknownContent;

const MAX_KIND_CHARS = 32;
const RECEIPT_CHAT = /^[0-9a-f-]{36}$/;

const decoder = new TextDecoder("utf-8", { fatal: true });
const encoder = new TextEncoder();

/** The UTF-8 bytes of the content's JSON text. */
export function encodeContent(content: MessageContent): Uint8Array {
  return encoder.encode(JSON.stringify(content));
}

/** The normalised content of a received plaintext, which must carry the id the service delivered it under. */
export function parseContent(plaintext: Uint8Array, messageId: string): MessageContent {
  const record: unknown = JSON.parse(decoder.decode(plaintext));
  if (!isRecord(record) || record.v !== 1 || record.id !== messageId || !isTime(record.at)) {
    return fail(MESSAGE_ERRORS.mismatched);
  }
  const head = { v: 1, id: messageId, at: record.at } as const;
  const { t } = record;
  if (t === "text" && isText(record.text) && record.text.length <= MAX_TEXT_CHARS && (record.exp === undefined || isTime(record.exp))) {
    return textContent(record, head, record.text);
  }
  if (t === "receipt" && isTime(record.upTo)) return receiptContent(record, head, record.upTo);
  if (t === "op") {
    const content: OpContent = { v: 1, id: head.id, t, op: changeOf(record.op), at: head.at };
    if (isTime(record.exp)) content.exp = record.exp;
    return content;
  }
  if (t === "profile") return { v: 1, id: head.id, t, keys: profileKeysOf(record.keys), at: head.at };
  if (isText(t) && t.length <= MAX_KIND_CHARS) return { v: 1, id: head.id, t: "unknown", at: head.at };
  return fail(MESSAGE_ERRORS.unknownContent);
}

function textContent(record: Record<string, unknown>, head: ContentHead, text: string): TextContent {
  const files = attachmentsOf(record.files);
  if (text === "" && files.length === 0) return fail(MESSAGE_ERRORS.empty);
  const reply = replyOf(record.reply);
  const emoji = emojiRefsOf(record.emoji);
  const content: TextContent = { v: 1, id: head.id, t: "text", text, at: head.at };
  if (isTime(record.exp)) content.exp = record.exp;
  if (files.length > 0) content.files = files;
  if (reply) content.reply = reply;
  Object.assign(content, textFlagsOf(record.fwd, record.fwdName, record.silent, record.fa));
  if (emoji.length > 0) content.emoji = emoji;
  return content;
}

function receiptContent(record: Record<string, unknown>, head: ContentHead, upTo: number): ReceiptContent {
  const content: ReceiptContent = {
    v: 1,
    id: head.id,
    t: "receipt",
    upTo,
    at: head.at,
    kind: record.kind === "delivered" ? "delivered" : "read",
  };
  if (isText(record.chat) && RECEIPT_CHAT.test(record.chat)) content.chat = record.chat;
  if (isRecord(record.profiles)) content.profiles = receiptProfiles(record.profiles);
  return content;
}

/** The first entries of a receipt's profile keys; entries that fail are dropped. */
function receiptProfiles(profiles: Record<string, unknown>): Record<string, ProfileKeys> {
  const kept: Record<string, ProfileKeys> = {};
  for (const [userId, keys] of Object.entries(profiles).slice(0, MAX_RECEIPT_PROFILES)) {
    if (!isUuid(userId)) continue;
    try {
      kept[userId] = profileKeysOf(keys);
    } catch {
      // a failing entry is left out
    }
  }
  return kept;
}
