// The rules for the parts of a message: attachments, emoji references, quotes, changes, profile
// keys and forward names. Each returns the normalised part or fails with its text.
import { isAttachmentKind, type AttachmentKind } from "./attachment-kinds";
import { fail, MESSAGE_ERRORS } from "./errors";
import { cleanFileName } from "./file-name";
import {
  isEmojiCode,
  isIntegerIn,
  isKeyText,
  isRecord,
  isText,
  isUuid,
  MAX_EMOJI,
  MAX_FILES,
  MAX_QUOTE_PART_CHARS,
  MAX_TEXT_CHARS,
} from "./rules";

export interface Attachment {
  fileId: string;
  /** The file's content key as base64url. */
  key: string;
  kind: AttachmentKind;
  name: string;
  size: number;
  w?: number;
  h?: number;
  spoiler?: true;
  once?: true;
}

export interface EmojiRef {
  c: string;
  p: string;
  i: string;
  k?: string;
}

export interface Reply {
  id: string;
  from: string;
  text: string;
  part?: true;
}

export type Change =
  | { kind: "edit"; target: string; text: string; emoji?: EmojiRef[] }
  | { kind: "react"; target: string; emoji: string; on: boolean; ref?: EmojiRef }
  | { kind: "pin"; target: string; on: boolean };

export interface ProfileKeys {
  name?: string;
  bio?: string;
  photo?: { id: string; key: string };
}

/** What a text message carries beside its text, in its content and in its decoded entry alike. */
export interface TextFields {
  files?: Attachment[];
  reply?: Reply;
  fwd?: true;
  fwdName?: string;
  silent?: true;
  fa?: true;
  emoji?: EmojiRef[];
}

export const QUICK_REACTIONS: readonly string[] = [
  "\u{1F44D}",
  "\u2764\uFE0F",
  "\u{1F602}",
  "\u{1F62E}",
  "\u{1F622}",
  "\u{1F64F}",
];

const MAX_FILE_SIZE = 2 ** 32;
const MAX_PIXELS_PER_SIDE = 8192;
const MAX_QUOTE_CHARS = 200;
const MAX_AUTHOR_CHARS = 64;
const MAX_FORWARD_NAME_CHARS = 130;
const CUSTOM_REACTION = /^:[a-z0-9_]{2,32}:$/;

function attachmentOf(value: unknown): Attachment {
  if (
    !isRecord(value) ||
    !isUuid(value.fileId) ||
    !isKeyText(value.key) ||
    !isAttachmentKind(value.kind) ||
    !isText(value.name) ||
    !isIntegerIn(value.size, 1, MAX_FILE_SIZE)
  ) {
    return fail(MESSAGE_ERRORS.badAttachment);
  }
  const { fileId, key, kind, name, size, w, h } = value;
  const attachment: Attachment = { fileId, key, kind, name: cleanFileName(name, kind), size };
  if (isIntegerIn(w, 1, MAX_PIXELS_PER_SIDE) && isIntegerIn(h, 1, MAX_PIXELS_PER_SIDE)) {
    attachment.w = w;
    attachment.h = h;
  }
  if (kind.startsWith("image/")) {
    if (value.spoiler === true) attachment.spoiler = true;
    if (value.once === true) attachment.once = true;
  }
  return attachment;
}

/** The attachments of a list (none when absent). */
export function attachmentsOf(value: unknown): Attachment[] {
  if (value === undefined) return [];
  if (!Array.isArray(value) || value.length > MAX_FILES) return fail(MESSAGE_ERRORS.badAttachments);
  return value.map(attachmentOf);
}

export function emojiRefOf(value: unknown): EmojiRef {
  if (!isRecord(value) || !isEmojiCode(value.c) || !isUuid(value.p) || !isUuid(value.i)) {
    return fail(MESSAGE_ERRORS.badEmoji);
  }
  if (value.k !== undefined && !isKeyText(value.k)) return fail(MESSAGE_ERRORS.badEmoji);
  const ref: EmojiRef = { c: value.c, p: value.p, i: value.i };
  if (value.k !== undefined) ref.k = value.k;
  return ref;
}

/** The emoji references of a list (none when absent). */
export function emojiRefsOf(value: unknown): EmojiRef[] {
  if (value === undefined) return [];
  if (!Array.isArray(value) || value.length > MAX_EMOJI) return fail(MESSAGE_ERRORS.badEmoji);
  return value.map(emojiRefOf);
}

/** A quote (none when absent), its text cut to its limit. */
export function replyOf(value: unknown): Reply | undefined {
  if (value === undefined) return undefined;
  if (
    !isRecord(value) ||
    !isUuid(value.id) ||
    !isText(value.from) ||
    value.from.length > MAX_AUTHOR_CHARS ||
    !isText(value.text)
  ) {
    return fail(MESSAGE_ERRORS.badReply);
  }
  const part = value.part === true;
  const reply: Reply = { id: value.id, from: value.from, text: value.text.slice(0, part ? MAX_QUOTE_PART_CHARS : MAX_QUOTE_CHARS) };
  if (part) reply.part = true;
  return reply;
}

/** The trimmed forward name, or none. */
function forwardNameOf(value: unknown): string | undefined {
  if (!isText(value) || value.length > MAX_FORWARD_NAME_CHARS) return undefined;
  const trimmed = value.trim();
  return trimmed === "" ? undefined : trimmed;
}

/** The flags of a text as read: each true only when exactly true, the forward name only with `fwd`. */
export function textFlagsOf(
  fwd: unknown,
  fwdName: unknown,
  silent: unknown,
  fa: unknown,
): Pick<TextFields, "fwd" | "fwdName" | "silent" | "fa"> {
  const flags: Pick<TextFields, "fwd" | "fwdName" | "silent" | "fa"> = {};
  if (fwd === true) {
    flags.fwd = true;
    const name = forwardNameOf(fwdName);
    if (name !== undefined) flags.fwdName = name;
  }
  if (silent === true) flags.silent = true;
  if (fa === true) flags.fa = true;
  return flags;
}

export function changeOf(value: unknown): Change {
  if (!isRecord(value) || !isUuid(value.target)) return fail(MESSAGE_ERRORS.badChange);
  const { kind, target, text, emoji, on } = value;
  if (kind === "edit" && isText(text) && text.length >= 1 && text.length <= MAX_TEXT_CHARS) {
    const edit: Change = { kind, target, text };
    const refs = emojiRefsOf(emoji);
    if (refs.length > 0) edit.emoji = refs;
    return edit;
  }
  if (kind === "react" && typeof on === "boolean" && isText(emoji)) {
    if (QUICK_REACTIONS.includes(emoji)) return { kind, target, emoji, on };
    if (CUSTOM_REACTION.test(emoji)) {
      const ref = emojiRefOf(value.ref);
      if (`:${ref.c}:` !== emoji) return fail(MESSAGE_ERRORS.badEmoji);
      return { kind, target, emoji, on, ref };
    }
  }
  if (kind === "pin" && typeof on === "boolean") return { kind, target, on };
  return fail(MESSAGE_ERRORS.badChange);
}

export function profileKeysOf(value: unknown): ProfileKeys {
  if (!isRecord(value)) return fail(MESSAGE_ERRORS.badProfileKeys);
  const keys: ProfileKeys = {};
  if (isKeyText(value.name)) keys.name = value.name;
  if (isKeyText(value.bio)) keys.bio = value.bio;
  const photo = value.photo;
  if (isRecord(photo) && isUuid(photo.id) && isKeyText(photo.key)) keys.photo = { id: photo.id, key: photo.key };
  return keys;
}
