// Whether an arriving message raises a notice, and its text.
import { isMuted, type Chat } from "../engine/chat";
import { translate } from "../i18n";
import type { MessageEntry } from "../message";
import { plainText } from "../text/plain-text";

const QUOTED_CHARS = 60;

export interface NoticeInput {
  chat: Chat;
  entry: MessageEntry;
  /** The chat's recent entries before this one arrived. */
  recent: readonly MessageEntry[];
  isOwn: (userId: string) => boolean;
  reactions: boolean;
  /** The chat is the open chat and the window is visible and focused. */
  openAndFocused: boolean;
  now?: Date;
}

/** "Photo" when every file is an image, "File" otherwise, undefined without files. */
export function filesLabel(entry: Pick<MessageEntry, "files">): string | undefined {
  const files = entry.files ?? [];
  if (files.length === 0) return undefined;
  return translate(files.every((file) => file.kind.startsWith("image/")) ? "Photo" : "File");
}

function reactionText(input: NoticeInput): string | null {
  const op = input.entry.op;
  if (op?.kind !== "react" || !op.on || !input.reactions) return null;
  const target = input.recent.find((entry) => entry.messageId === op.target && !entry.op);
  if (!target || !input.isOwn(target.from)) return null;
  const quoted = plainText(target.text).slice(0, QUOTED_CHARS);
  if (quoted !== "") return translate("Reacted {emoji} to “{text}”", { emoji: op.emoji, text: quoted });
  if ((target.files ?? []).length > 0) return translate("Reacted {emoji} to your photo", { emoji: op.emoji });
  return translate("Reacted {emoji} to your message", { emoji: op.emoji });
}

/** The notice's text, or null for none. A reaction notifies even in the open, focused chat. */
export function noticeText(input: NoticeInput): string | null {
  const { chat, entry } = input;
  if (entry.from === chat.me || isMuted(chat, input.now) || entry.silent) return null;
  if (entry.op) return reactionText(input);
  if (input.openAndFocused) return null;
  return plainText(entry.text) || filesLabel(entry) || translate("New message");
}

/** The title: the sender's profile name, else "@" and the peer's user name, else "Someone". */
export function noticeTitle(profileName: string | undefined, peerUsername: string | undefined): string {
  if (profileName) return profileName;
  if (peerUsername) return `@${peerUsername}`;
  return translate("Someone");
}
