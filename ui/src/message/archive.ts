// A message's sealed form in the service's archive: its `ArchiveEntry` as JSON, sealed with
// AES-256-GCM under the account's history key and bound to its chat and message ids.
import type { MessageEntry } from "./entry";
import { fail, MESSAGE_ERRORS } from "./errors";
import {
  attachmentsOf,
  changeOf,
  emojiRefsOf,
  replyOf,
  textFlagsOf,
  type Attachment,
  type Change,
  type EmojiRef,
  type Reply,
} from "./fields";
import { isKeyText, isRecord, isText, isTime } from "./rules";

export interface ArchiveEntry {
  v: 1;
  f: string;
  a: number;
  t: string;
  x?: number;
  d?: string;
  k?: Attachment[];
  r?: Reply;
  w?: true;
  wn?: string;
  s?: true;
  fa?: true;
  o?: Change;
  n?: true;
  em?: EmojiRef[];
}

const FORMAT = 0x01;
const IV_BYTES = 12;

const encoder = new TextEncoder();
const decoder = new TextDecoder("utf-8", { fatal: true });

const additionalData = (chatId: string, messageId: string) =>
  encoder.encode(`tarnwick archive v1 ${chatId} ${messageId}`);

function historyKeyOf(historyKey: Uint8Array, use: KeyUsage): Promise<CryptoKey> {
  return crypto.subtle.importKey("raw", historyKey as BufferSource, "AES-GCM", false, [use]);
}

export function archiveEntryOf(entry: MessageEntry): ArchiveEntry {
  const archived: ArchiveEntry = { v: 1, f: entry.from, a: entry.at, t: entry.text };
  if (entry.exp !== undefined) archived.x = entry.exp;
  if (entry.deleteToken !== undefined) archived.d = entry.deleteToken;
  if (entry.files !== undefined) archived.k = entry.files;
  if (entry.reply !== undefined) archived.r = entry.reply;
  if (entry.fwd) archived.w = true;
  if (entry.fwdName !== undefined) archived.wn = entry.fwdName;
  if (entry.silent) archived.s = true;
  if (entry.fa) archived.fa = true;
  if (entry.op !== undefined) archived.o = entry.op;
  if (entry.unsupported) archived.n = true;
  if (entry.emoji !== undefined) archived.em = entry.emoji;
  return archived;
}

/** The archive blob of an entry: the format byte, a fresh IV, then the ciphertext with its tag. */
export async function sealArchiveEntry(historyKey: Uint8Array, entry: MessageEntry): Promise<Uint8Array> {
  const iv = crypto.getRandomValues(new Uint8Array(IV_BYTES));
  const key = await historyKeyOf(historyKey, "encrypt");
  const sealed = await crypto.subtle.encrypt(
    { name: "AES-GCM", iv, additionalData: additionalData(entry.chatId, entry.messageId) },
    key,
    encoder.encode(JSON.stringify(archiveEntryOf(entry))),
  );
  const blob = new Uint8Array(1 + IV_BYTES + sealed.byteLength);
  blob[0] = FORMAT;
  blob.set(iv, 1);
  blob.set(new Uint8Array(sealed), 1 + IV_BYTES);
  return blob;
}

/** The entry of an archive blob, checked as a received message is. */
export async function openArchiveEntry(
  historyKey: Uint8Array,
  chatId: string,
  messageId: string,
  blob: Uint8Array,
): Promise<MessageEntry> {
  if (blob[0] !== FORMAT) return fail(MESSAGE_ERRORS.unknownArchiveFormat);
  const key = await historyKeyOf(historyKey, "decrypt");
  const plain = await crypto.subtle.decrypt(
    { name: "AES-GCM", iv: blob.subarray(1, 1 + IV_BYTES) as BufferSource, additionalData: additionalData(chatId, messageId) },
    key,
    blob.subarray(1 + IV_BYTES) as BufferSource,
  );
  return entryOf(JSON.parse(decoder.decode(plain)), chatId, messageId);
}

function entryOf(archived: unknown, chatId: string, messageId: string): MessageEntry {
  if (!isRecord(archived) || !isText(archived.f) || !isText(archived.t) || !isTime(archived.a)) {
    return fail(MESSAGE_ERRORS.unknownArchiveFormat);
  }
  const { x, d } = archived;
  if ((x !== undefined && !isTime(x)) || (d !== undefined && !isKeyText(d))) {
    return fail(MESSAGE_ERRORS.unknownArchiveFormat);
  }
  const entry: MessageEntry = { messageId, chatId, from: archived.f, at: archived.a, text: archived.t };
  if (x !== undefined) entry.exp = x;
  if (d !== undefined) entry.deleteToken = d;
  const files = attachmentsOf(archived.k);
  if (files.length > 0) entry.files = files;
  const reply = replyOf(archived.r);
  if (reply) entry.reply = reply;
  Object.assign(entry, textFlagsOf(archived.w, archived.wn, archived.s, archived.fa));
  if (archived.n === true) entry.unsupported = true;
  if (archived.o !== undefined) entry.op = changeOf(archived.o);
  const emoji = emojiOrNone(archived.em);
  if (emoji.length > 0) entry.emoji = emoji;
  return entry;
}

/** A bad emoji list read back from the archive is dropped, not fatal. */
function emojiOrNone(value: unknown): EmojiRef[] {
  try {
    return emojiRefsOf(value);
  } catch {
    return [];
  }
}
