// The vault's record store: IndexedDB "tarnwick-vault", records "meta", "data" and "keys" (the
// sealed key packages of the devices, apart from the often written "data"). Only a write of
// "meta" creates the database, and every clear raises a wipe generation, so a write racing a wipe
// (of this page or, through "versionchange", of another) fails instead of bringing the vault back.
// A "versionchange" means another page deletes the database (a wipe, or a new vault): the listeners
// of `onReplaced` hear of it.
import { VAULT_LOCKED } from "./errors";
import { deleteDatabase, getRecord, getRecords, openRecords, putRecords } from "./idb";

export const VAULT_DATABASE = "tarnwick-vault";

export type VaultRecordKey = "meta" | "data" | "keys";

export class VaultStorage {
  /** The open connection, or the failure of opening it, kept until `clear`; null: no database. */
  private connection: Promise<IDBDatabase | null> | undefined;
  private wipes = 0;
  private readonly replacedListeners = new Set<() => void>();

  onReplaced(listener: () => void): void {
    this.replacedListeners.add(listener);
  }

  async get(key: VaultRecordKey): Promise<unknown> {
    const db = await this.connect(false);
    return db ? getRecord(db, key) : undefined;
  }

  /** The records as one transaction saw them; all undefined while there is no database. */
  async getAll(keys: readonly VaultRecordKey[]): Promise<unknown[]> {
    const db = await this.connect(false);
    return db ? getRecords(db, keys) : keys.map(() => undefined);
  }

  put(key: VaultRecordKey, value: unknown): Promise<void> {
    return this.putAll([[key, value]]);
  }

  /** Writes the records in one transaction. */
  async putAll(records: readonly (readonly [VaultRecordKey, unknown])[]): Promise<void> {
    const generation = this.wipes;
    const db = await this.connect(records.some(([key]) => key === "meta"));
    if (!db || generation !== this.wipes) throw new Error(VAULT_LOCKED);
    await putRecords(db, records);
  }

  /** Closes the connection, forgets it (or its failure) and deletes the database. */
  async clear(): Promise<void> {
    this.wipes += 1;
    const connection = this.connection;
    this.connection = undefined;
    connection?.then((db) => db?.close(), () => undefined);
    await deleteDatabase(VAULT_DATABASE);
  }

  private async connect(create: boolean): Promise<IDBDatabase | null> {
    const db = await (this.connection ?? this.open(create));
    return db || !create ? db : this.open(true);
  }

  private open(create: boolean): Promise<IDBDatabase | null> {
    const opening = openRecords(VAULT_DATABASE, {
      create,
      onVersionChange: () => {
        this.wipes += 1;
        if (this.connection !== opening) return;
        this.connection = undefined;
        for (const listener of this.replacedListeners) listener();
      },
    });
    this.connection = opening;
    opening.then(
      (db) => {
        if (!db && this.connection === opening) this.connection = undefined;
      },
      () => undefined,
    );
    return opening;
  }
}

export const vaultStorage = new VaultStorage();
