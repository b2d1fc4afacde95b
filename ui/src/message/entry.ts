// `MessageEntry`: the decoded message record of the engine, the device cache and the views.
import type { Change, EmojiRef, TextFields } from "./fields";

/** Every field but the first five is present only when set; the text's own fields are as in its content. */
export interface MessageEntry extends TextFields {
  messageId: string;
  chatId: string;
  /** The sender's user id (a persona's id for an anonymous persona). */
  from: string;
  /** The sender's time, corrected on receipt. */
  at: number;
  /** "" for a change and for an unknown kind. */
  text: string;
  exp?: number;
  /** base64url of the 32-byte delete token; only on the sender's own texts. */
  deleteToken?: string;
  /** The change, for a change record. */
  op?: Change;
  /** A record of an unknown kind. */
  unsupported?: true;
  /** Set by folding: the time of the last edit applied. */
  edited?: number;
  /** Set by folding: emoji to the user ids who reacted with it, in the order they reacted. */
  reactions?: Record<string, string[]>;
  /** Set by folding: a custom emoji (code between colons) to its reference. */
  reactionRefs?: Record<string, EmojiRef>;
  /** A message not yet sent; never cached or archived. */
  pending?: true;
}
