export { openArchiveEntry, sealArchiveEntry, type ArchiveEntry } from "./archive";
export { ATTACHMENT_KINDS, KIND_EXTENSIONS, type AttachmentKind } from "./attachment-kinds";
export {
  encodeContent,
  parseContent,
  type MessageContent,
  type OpContent,
  type ProfileContent,
  type ReceiptContent,
  type ReceiptKind,
  type TextContent,
  type UnknownContent,
} from "./content";
export type { MessageEntry } from "./entry";
export { MESSAGE_ERRORS } from "./errors";
export {
  QUICK_REACTIONS,
  type Attachment,
  type Change,
  type EmojiRef,
  type ProfileKeys,
  type Reply,
  type TextFields,
} from "./fields";
export { cleanFileName } from "./file-name";
export { foldEntries, type FoldedChat } from "./fold";
export { chatIdOf, groupIdOf } from "./group-id";
export {
  EMOJI_CODE_PATTERN,
  MAX_EMOJI,
  MAX_FILES,
  MAX_QUOTE_PART_CHARS,
  MAX_RECEIPT_PROFILES,
  MAX_TEXT_CHARS,
} from "./rules";
