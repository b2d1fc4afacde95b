// The texts of every message-content and archive failure.
export const MESSAGE_ERRORS = {
  mismatched: "message: unknown or mismatched content",
  empty: "message: empty",
  badAttachments: "message: bad attachments",
  badAttachment: "message: bad attachment",
  badEmoji: "message: bad emoji",
  badReply: "message: bad reply",
  badChange: "message: bad change",
  badProfileKeys: "message: bad profile keys",
  unknownContent: "message: unknown content",
  unknownArchiveFormat: "archive: unknown format",
  badUuid: "bad uuid",
} as const;

export type MessageErrorText = (typeof MESSAGE_ERRORS)[keyof typeof MESSAGE_ERRORS];

export function fail(text: MessageErrorText): never {
  throw new Error(text);
}
