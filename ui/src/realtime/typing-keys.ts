// The per-chat typing key cache: a key is the chat group's exported secret of the current epoch,
// imported into Web Crypto with its bytes zeroed.
import { importAesKey } from "../crypto/sealing";

/** The 32 bytes the chat's group exports for typing, at the device's current epoch. */
export type TypingSecret = (chatId: string) => Promise<Uint8Array>;

export class TypingKeys {
  private readonly keys = new Map<string, CryptoKey>();

  constructor(private readonly secret: TypingSecret) {}

  /** The cached key of the chat unless `fresh`; otherwise (or without one) a key derived now, which is cached. */
  async key(chatId: string, fresh = false): Promise<CryptoKey> {
    const cached = fresh ? undefined : this.keys.get(chatId);
    if (cached) return cached;
    const bytes = await this.secret(chatId);
    try {
      const key = await importAesKey(bytes);
      this.keys.set(chatId, key);
      return key;
    } finally {
      bytes.fill(0);
    }
  }

  forget(chatId?: string): void {
    if (chatId === undefined) this.keys.clear();
    else this.keys.delete(chatId);
  }
}
