// The messages the service has accepted: who sent them, their delete-token hash and, until revoked, their
// ciphertext.

export interface StoredMessage {
  chatId: string;
  messageId: string;
  /** The sending identity (user or persona id) and device. */
  senderId: string;
  deviceId: string;
  /** base64url of SHA-256 of the delete token. */
  deleteTokenHash: string;
  /** The MLS ciphertext; dropped when the message is revoked. */
  payload?: Buffer;
  fileIds: string[];
  quiet: boolean;
  /** When the service accepted it (ms). */
  at: number;
  revoked: boolean;
}

const keyOf = (chatId: string, messageId: string) => `${chatId}/${messageId}`;

export class MessageLog {
  private readonly messages = new Map<string, StoredMessage>();

  clear(): void {
    this.messages.clear();
  }

  get(chatId: string, messageId: string): StoredMessage | undefined {
    return this.messages.get(keyOf(chatId, messageId));
  }

  add(message: StoredMessage): void {
    this.messages.set(keyOf(message.chatId, message.messageId), message);
  }

  revoke(message: StoredMessage): void {
    message.revoked = true;
    delete message.payload;
  }

  isRevoked(chatId: string, messageId: string): boolean {
    return this.get(chatId, messageId)?.revoked ?? false;
  }
}
