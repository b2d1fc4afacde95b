// The device cache "velmor-cache": the chat list and each chat's newest messages, sealed under a
// key derived from the history key, for a quick first display. It never reports an error: a read
// that fails gives null, a write or delete that fails does nothing.
import { deriveAesKey, isBytes, sealJson, unsealJson, type Sealed } from "../crypto/sealing";
import { deleteDatabase, deleteRecord, getRecord, openRecords, putRecord } from "./idb";

export const CACHE_DATABASE = "velmor-cache";
export const CACHED_MESSAGES_PER_CHAT = 50;
const LIST = "list";
const chatRecord = (chatId: string) => `chat:${chatId}`;

const cacheKeys = new WeakMap<Uint8Array, Promise<CryptoKey>>();

/** HKDF-SHA-256 of the history key ("velmor device cache v1"), derived once per history-key array. */
export function deviceCacheKey(historyKey: Uint8Array): Promise<CryptoKey> {
  let key = cacheKeys.get(historyKey);
  if (!key) {
    key = deriveAesKey(historyKey, "velmor device cache v1");
    cacheKeys.set(historyKey, key);
    key.catch(() => cacheKeys.delete(historyKey));
  }
  return key;
}

const isSealed = (value: unknown): value is Sealed =>
  typeof value === "object" &&
  value !== null &&
  isBytes((value as Sealed).iv) &&
  isBytes((value as Sealed).ct);

export class DeviceCache {
  private connection: Promise<IDBDatabase | null> | undefined;
  private wipes = 0;

  /** The cached chat list, as `writeList` was given it, or null. */
  readList<T>(historyKey: Uint8Array): Promise<T | null> {
    return this.read<T>(historyKey, LIST);
  }

  writeList(historyKey: Uint8Array, list: unknown): Promise<void> {
    return this.write(historyKey, LIST, list);
  }

  /** The chat's cached messages, as `writeChat` kept them, or null. */
  readChat<T>(historyKey: Uint8Array, chatId: string): Promise<T[] | null> {
    return this.read<T[]>(historyKey, chatRecord(chatId));
  }

  /** Keeps the last 50 of the given messages. */
  writeChat(historyKey: Uint8Array, chatId: string, messages: readonly unknown[]): Promise<void> {
    return this.write(historyKey, chatRecord(chatId), messages.slice(-CACHED_MESSAGES_PER_CHAT));
  }

  async dropChat(chatId: string): Promise<void> {
    try {
      const db = await this.connect();
      if (db) await deleteRecord(db, chatRecord(chatId));
    } catch {
      // the record stays; it only costs a stale first display
    }
  }

  /** Closes the connection, forgets it and deletes the database. */
  async clear(): Promise<void> {
    this.wipes += 1;
    const connection = this.connection;
    this.connection = undefined;
    connection?.then((db) => db?.close(), () => undefined);
    try {
      await deleteDatabase(CACHE_DATABASE);
    } catch {
      // nothing more to do: the cache is droppable
    }
  }

  private async read<T>(historyKey: Uint8Array, record: string): Promise<T | null> {
    try {
      const db = await this.connect();
      const sealed = db ? await getRecord(db, record) : undefined;
      if (!isSealed(sealed)) return null;
      return (await unsealJson(await deviceCacheKey(historyKey), record, sealed)) as T;
    } catch {
      return null;
    }
  }

  /** A write begun before a `clear` (this page's, or another's through "versionchange") is dropped. */
  private async write(historyKey: Uint8Array, record: string, value: unknown): Promise<void> {
    const generation = this.wipes;
    try {
      const sealed = await sealJson(await deviceCacheKey(historyKey), record, value);
      if (generation !== this.wipes) return;
      const db = await this.connect();
      if (db && generation === this.wipes) await putRecord(db, record, sealed);
    } catch {
      // a lost write only costs the quick first display
    }
  }

  /** One connection, reused; a failed open is forgotten so the next call tries again. */
  private connect(): Promise<IDBDatabase | null> {
    if (!this.connection) {
      const opening = openRecords(CACHE_DATABASE, {
        create: true,
        onVersionChange: () => {
          if (this.connection === opening) this.connection = undefined;
          this.wipes += 1;
        },
      });
      this.connection = opening;
      opening.catch(() => {
        if (this.connection === opening) this.connection = undefined;
      });
    }
    return this.connection;
  }
}

export const deviceCache = new DeviceCache();
