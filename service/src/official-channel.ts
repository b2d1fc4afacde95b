// The official channel: messages from the service team, with each account's mute and read state.
import { randomUUID } from "node:crypto";

export interface OfficialMessage {
  id: string;
  body: string;
  createdAt: number;
  /** The one account it is for; every account's when absent. */
  to?: string;
}

interface Reader {
  muted: boolean;
  /** How many of the account's messages it has read. */
  readCount: number;
}

export class OfficialChannel {
  private readonly messages: OfficialMessage[] = [];
  private readonly readers = new Map<string, Reader>();

  clear(): void {
    this.messages.length = 0;
    this.readers.clear();
  }

  post(body: string, createdAt: number, to?: string): OfficialMessage {
    const message: OfficialMessage = { id: randomUUID(), body, createdAt, ...(to ? { to } : {}) };
    this.messages.push(message);
    return message;
  }

  /** The account's messages, oldest first. */
  private messagesOf(accountId: string): OfficialMessage[] {
    return this.messages.filter((message) => message.to === undefined || message.to === accountId);
  }

  private readerOf(accountId: string): Reader {
    let reader = this.readers.get(accountId);
    if (!reader) {
      reader = { muted: false, readCount: 0 };
      this.readers.set(accountId, reader);
    }
    return reader;
  }

  view(accountId: string): { messages: OfficialMessage[]; muted: boolean; unread: number } {
    const messages = this.messagesOf(accountId);
    const reader = this.readers.get(accountId) ?? { muted: false, readCount: 0 };
    return { messages: [...messages].reverse(), muted: reader.muted, unread: Math.max(0, messages.length - reader.readCount) };
  }

  markRead(accountId: string): void {
    this.readerOf(accountId).readCount = this.messagesOf(accountId).length;
  }

  setMuted(accountId: string, muted: boolean): void {
    this.readerOf(accountId).muted = muted;
  }
}
