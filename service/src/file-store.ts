// Sealed files: uploads chunk by chunk into a chat, the completed files its members read, each account's usage and
// quota. Only ciphertext is held; an upload never completed is dropped a day after it was opened.
import { randomUUID } from "node:crypto";

export const CHUNK_BYTES = 4_194_304;
const TAG_BYTES = 16;
export const DEFAULT_QUOTA_BYTES = 10 * 1024 ** 3;
const UPLOAD_LIFETIME_MS = 24 * 60 * 60_000;

export interface StoredFile {
  id: string;
  chatId: string;
  /** The identity that uploads (user or persona id) and the account it belongs to. */
  uploader: string;
  accountId: string;
  /** The total cipher size. */
  size: number;
  chunks: (Buffer | undefined)[];
  complete: boolean;
  openedAt: number;
}

/** The cipher size of a file of `plainBytes`, as the client seals it (4 MiB chunks, each with a 16-byte tag). */
export function sealedSize(plainBytes: number): number {
  const chunks = Math.max(1, Math.ceil(plainBytes / (CHUNK_BYTES - TAG_BYTES)));
  return plainBytes + TAG_BYTES * chunks;
}

export const chunkCount = (size: number) => Math.ceil(size / CHUNK_BYTES);

/** The exact length chunk `index` of a file of cipher size `size` must have. */
export function chunkLength(size: number, index: number): number {
  return index < chunkCount(size) - 1 ? CHUNK_BYTES : size - CHUNK_BYTES * (chunkCount(size) - 1);
}

export class FileStore {
  private readonly files = new Map<string, StoredFile>();
  private readonly quotas = new Map<string, number>();
  /** Bytes counted as used beside the account's files (test controls). */
  private readonly extraUsed = new Map<string, number>();

  clear(): void {
    this.files.clear();
    this.quotas.clear();
    this.extraUsed.clear();
  }

  open(chatId: string, uploader: string, accountId: string, size: number, now: number): StoredFile {
    const file: StoredFile = {
      id: randomUUID(),
      chatId,
      uploader,
      accountId,
      size,
      chunks: new Array<Buffer | undefined>(chunkCount(size)).fill(undefined),
      complete: false,
      openedAt: now,
    };
    this.files.set(file.id, file);
    return file;
  }

  /** The file, unless it was deleted or its upload expired. */
  get(fileId: string, now: number): StoredFile | undefined {
    this.dropExpired(now);
    return this.files.get(fileId);
  }

  delete(fileId: string): boolean {
    return this.files.delete(fileId);
  }

  /** Deletes every file of the account; answers how many and their bytes. */
  deleteAccountFiles(accountId: string): { files: number; bytes: number } {
    let files = 0;
    let bytes = 0;
    for (const file of this.files.values()) {
      if (file.accountId !== accountId) continue;
      this.files.delete(file.id);
      files += 1;
      bytes += file.size;
    }
    return { files, bytes };
  }

  usage(accountId: string, now: number): { usedBytes: number; quotaBytes: number; files: number } {
    this.dropExpired(now);
    const own = [...this.files.values()].filter((file) => file.accountId === accountId);
    const stored = own.reduce((total, file) => total + file.size, 0);
    return { usedBytes: stored + (this.extraUsed.get(accountId) ?? 0), quotaBytes: this.quotaOf(accountId), files: own.length };
  }

  quotaOf(accountId: string): number {
    return this.quotas.get(accountId) ?? DEFAULT_QUOTA_BYTES;
  }

  setQuota(accountId: string, quotaBytes: number): void {
    this.quotas.set(accountId, quotaBytes);
  }

  setExtraUsed(accountId: string, bytes: number): void {
    this.extraUsed.set(accountId, bytes);
  }

  private dropExpired(now: number): void {
    for (const file of this.files.values()) {
      if (!file.complete && file.openedAt + UPLOAD_LIFETIME_MS <= now) this.files.delete(file.id);
    }
  }
}
