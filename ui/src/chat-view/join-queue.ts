// Texts waiting for this device to join their chat, kept across chat changes while the view lives.
import type { Reply } from "../message";

export interface QueuedText {
  chatId: string;
  messageId: string;
  /** When it was first shown. */
  at: number;
  text: string;
  reply?: Reply;
  silent: boolean;
}

export class JoinQueue {
  private items: QueuedText[] = [];

  add(item: QueuedText): void {
    this.items.push(item);
  }

  /** Puts items back in front, in their order, as they were before they were taken. */
  putBack(items: readonly QueuedText[]): void {
    this.items = [...items, ...this.items];
  }

  /** The chat's items in order, left in the queue. */
  of(chatId: string): QueuedText[] {
    return this.items.filter((item) => item.chatId === chatId);
  }

  has(chatId: string): boolean {
    return this.items.some((item) => item.chatId === chatId);
  }

  /** Takes out the chat's items in the order they were queued. */
  take(chatId: string): QueuedText[] {
    const taken = this.items.filter((item) => item.chatId === chatId);
    this.items = this.items.filter((item) => item.chatId !== chatId);
    return taken;
  }
}
