// The small IndexedDB layer of the vault and the device cache: one object store "records" of
// out-of-line keys, opened with a close on "versionchange" so that no other page's deletion waits.

export const RECORDS = "records";

export interface OpenOptions {
  /** Whether opening may create the database; when not, an absent database opens as null. */
  create: boolean;
  /** Called after the connection closed itself because another page asked for a version change. */
  onVersionChange: () => void;
}

export function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("IndexedDB request failed"));
  });
}

export function openRecords(name: string, { create, onVersionChange }: OpenOptions): Promise<IDBDatabase | null> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(name, 1);
    let absent = false;
    request.onupgradeneeded = (event) => {
      if (event.oldVersion === 0 && !create) {
        absent = true;
        request.transaction?.abort();
        return;
      }
      request.result.createObjectStore(RECORDS);
    };
    request.onsuccess = () => {
      const db = request.result;
      db.onversionchange = () => {
        db.close();
        onVersionChange();
      };
      resolve(db);
    };
    request.onerror = (event) => {
      if (absent) {
        event.preventDefault();
        resolve(null);
      } else reject(request.error ?? new Error(`IndexedDB ${name} did not open`));
    };
  });
}

export function getRecord(db: IDBDatabase, key: string): Promise<unknown> {
  return requestResult(db.transaction(RECORDS, "readonly").objectStore(RECORDS).get(key));
}

/** The records of the keys as one transaction saw them. */
export function getRecords(db: IDBDatabase, keys: readonly string[]): Promise<unknown[]> {
  const store = db.transaction(RECORDS, "readonly").objectStore(RECORDS);
  return Promise.all(keys.map((key) => requestResult(store.get(key))));
}

function written(transaction: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error ?? new Error("IndexedDB write failed"));
    transaction.onabort = () => reject(transaction.error ?? new Error("IndexedDB write aborted"));
  });
}

export function putRecord(db: IDBDatabase, key: string, value: unknown): Promise<void> {
  return putRecords(db, [[key, value]]);
}

/** Writes the records in one transaction: all of them or none. */
export function putRecords(db: IDBDatabase, records: readonly (readonly [string, unknown])[]): Promise<void> {
  const transaction = db.transaction(RECORDS, "readwrite");
  const store = transaction.objectStore(RECORDS);
  for (const [key, value] of records) store.put(value, key);
  return written(transaction);
}

export function deleteRecord(db: IDBDatabase, key: string): Promise<void> {
  const transaction = db.transaction(RECORDS, "readwrite");
  transaction.objectStore(RECORDS).delete(key);
  return written(transaction);
}

/** Deletes the database; other pages' connections close on the "versionchange" this raises. */
export function deleteDatabase(name: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.deleteDatabase(name);
    request.onsuccess = () => resolve();
    request.onerror = () => reject(request.error ?? new Error(`IndexedDB ${name} was not deleted`));
  });
}
