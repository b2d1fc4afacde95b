// The view of one open chat: header, notes, thread, reply bar and composer.
import type { Chat, MessageRequest } from "../engine";
import type { MessageEntry } from "../message";

export interface ChatViewProps {
  chat: Chat;
  /** The id that stands for the user in this chat (the chat's `me`). */
  myId: string;
  /** Time in ms of the peer's last typing event in this chat; 0 for none. */
  typingAt: number;
  /** The peer's read and delivered marks of this chat in ms; 0 for none. */
  peerRead: number;
  peerDelivered: number;
  /** The user's own read mark of this chat, else the time before which all counts as read. */
  readAt: number;
  /** The pending contact request with the peer, if any. */
  request: MessageRequest | null;
  onBack: () => void;
  /** Chat state changed: the shell re-reads the chat and the chat list. */
  onChanged: () => void;
  onForward: (entry: MessageEntry, authorName: string) => void;
}

export function ChatView({ chat }: ChatViewProps) {
  return <section className="tw-chat-view" aria-label="Chat" data-chat-id={chat.id} />;
}
