// The message archive: sealed entries per identity and chat, each message kept once (the first upload), read
// newest first in pages behind an opaque cursor.

export interface ArchiveEntry {
  messageId: string;
  blob: Buffer;
  /** The time the entry sorts by (the message's, when known) and a tie-breaking upload number. */
  sortAt: number;
  order: number;
}

export interface ArchivePage {
  entries: ArchiveEntry[];
  nextCursor: string | null;
}

const shelfKey = (identity: string, chatId: string) => `${identity}/${chatId}`;

const cursorOf = (entry: ArchiveEntry) => Buffer.from(`${entry.sortAt}.${entry.order}`).toString("base64url");

/** The position a cursor names, or undefined when it is not one of ours. */
function positionOf(cursor: string): { sortAt: number; order: number } | undefined {
  const match = /^(\d+)\.(\d+)$/.exec(Buffer.from(cursor, "base64url").toString("latin1"));
  return match ? { sortAt: Number(match[1]), order: Number(match[2]) } : undefined;
}

const newerFirst = (a: ArchiveEntry, b: ArchiveEntry) => b.sortAt - a.sortAt || b.order - a.order;

export class ArchiveStore {
  private readonly shelves = new Map<string, Map<string, ArchiveEntry>>();
  private uploads = 0;

  clear(): void {
    this.shelves.clear();
    this.uploads = 0;
  }

  /** Keeps the entry unless the identity already holds one for the message; answers whether it was kept. */
  put(identity: string, chatId: string, messageId: string, blob: Buffer, sortAt: number): boolean {
    const key = shelfKey(identity, chatId);
    let shelf = this.shelves.get(key);
    if (!shelf) this.shelves.set(key, (shelf = new Map()));
    if (shelf.has(messageId)) return false;
    this.uploads += 1;
    shelf.set(messageId, { messageId, blob, sortAt, order: this.uploads });
    return true;
  }

  /** Up to `limit` entries older than the cursor (or the newest), newest first; undefined for a bad cursor. */
  page(identity: string, chatId: string, limit: number, before?: string): ArchivePage | undefined {
    const position = before === undefined ? undefined : positionOf(before);
    if (before !== undefined && !position) return undefined;
    const older = [...(this.shelves.get(shelfKey(identity, chatId))?.values() ?? [])]
      .sort(newerFirst)
      .filter((entry) => !position || entry.sortAt < position.sortAt || (entry.sortAt === position.sortAt && entry.order < position.order));
    const entries = older.slice(0, limit);
    const last = entries.at(-1);
    return { entries, nextCursor: older.length > limit && last ? cursorOf(last) : null };
  }

  remove(identity: string, chatId: string, messageIds: string[]): void {
    const shelf = this.shelves.get(shelfKey(identity, chatId));
    for (const messageId of messageIds) shelf?.delete(messageId);
  }

  /** Removes the message from every identity's archive. */
  removeEverywhere(chatId: string, messageId: string): void {
    for (const [key, shelf] of this.shelves) {
      if (key.endsWith(`/${chatId}`)) shelf.delete(messageId);
    }
  }

  clearChat(identity: string, chatId: string): void {
    this.shelves.delete(shelfKey(identity, chatId));
  }
}
