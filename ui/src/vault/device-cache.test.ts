import { beforeEach, expect, it, vi } from "vitest";
import { CACHE_DATABASE, DeviceCache, deviceCacheKey } from "./device-cache";
import { getRecord, openRecords, putRecord } from "./idb";

const historyKey = () => new Uint8Array(32).fill(3);
let cache: DeviceCache;

beforeEach(async () => {
  cache = new DeviceCache();
  await cache.clear();
});

async function rawRecord(key: string): Promise<unknown> {
  const db = await openRecords(CACHE_DATABASE, { create: true, onVersionChange: () => undefined });
  try {
    return await getRecord(db!, key);
  } finally {
    db!.close();
  }
}

it("keeps the last 50 of 80 messages, sealed with the record key as additional data", async () => {
  const key = historyKey();
  const messages = Array.from({ length: 80 }, (_, n) => ({ id: `m${n}` }));
  await cache.writeChat(key, "c1", messages);
  expect(await cache.readChat(key, "c1")).toEqual(messages.slice(30));
  const stored = (await rawRecord("chat:c1")) as { iv: Uint8Array; ct: Uint8Array };
  expect(Object.keys(stored).sort()).toEqual(["ct", "iv"]);
  expect(stored.iv).toHaveLength(12);
  await cache.writeList(key, [{ chat: "c1" }]);
  expect(await cache.readList(key)).toEqual([{ chat: "c1" }]);
  expect(await cache.readChat(key, "c2")).toBeNull();
});

it("reads null for another history key, a moved record or a damaged one, and keeps the record", async () => {
  const key = historyKey();
  await cache.writeChat(key, "c1", [{ id: "m1" }]);
  expect(await cache.readChat(new Uint8Array(32).fill(4), "c1")).toBeNull();
  const stored = (await rawRecord("chat:c1")) as { iv: Uint8Array; ct: Uint8Array };
  const db = (await openRecords(CACHE_DATABASE, { create: true, onVersionChange: () => undefined }))!;
  await putRecord(db, "chat:c2", stored);
  const damaged = { iv: stored.iv, ct: stored.ct.slice() };
  damaged.ct[0]! ^= 1;
  await putRecord(db, "chat:c3", damaged);
  await putRecord(db, "list", "not sealed");
  db.close();
  expect(await cache.readChat(key, "c2")).toBeNull();
  expect(await cache.readChat(key, "c3")).toBeNull();
  expect(await cache.readList(key)).toBeNull();
  expect(await rawRecord("chat:c1")).toEqual(stored);
  expect(await cache.readChat(key, "c1")).toEqual([{ id: "m1" }]);
});

it("derives the key once per history-key array", async () => {
  const derive = vi.spyOn(crypto.subtle, "deriveKey");
  const key = historyKey();
  const first = await deviceCacheKey(key);
  expect(await deviceCacheKey(key)).toBe(first);
  await cache.writeList(key, []);
  await cache.readList(key);
  expect(derive).toHaveBeenCalledTimes(1);
  expect(await deviceCacheKey(historyKey())).not.toBe(first);
});

it("swallows a failed open and tries again on the next call", async () => {
  const key = historyKey();
  const open = vi.spyOn(indexedDB, "open").mockImplementationOnce(() => {
    throw new DOMException("no storage", "UnknownError");
  });
  await expect(cache.writeList(key, ["lost"])).resolves.toBeUndefined();
  expect(await cache.readList(key)).toBeNull();
  await cache.writeList(key, ["kept"]);
  expect(await cache.readList(key)).toEqual(["kept"]);
  expect(open).toHaveBeenCalledTimes(2);
});

it("drops a chat, drops a write begun before a clear, and closes for another page's deletion", async () => {
  const key = historyKey();
  await cache.writeChat(key, "c1", [{ id: "m1" }]);
  await cache.dropChat("c1");
  expect(await cache.readChat(key, "c1")).toBeNull();
  const write = cache.writeList(key, ["late"]);
  await cache.clear();
  await write;
  expect((await indexedDB.databases()).map((db) => db.name)).not.toContain(CACHE_DATABASE);
  await cache.writeList(key, ["open"]);
  await new DeviceCache().clear(); // another page: waits on no open connection of this one
  expect(await cache.readList(key)).toBeNull();
});
