import { beforeEach, describe, expect, it, vi } from "vitest";
import { importAesKey } from "../crypto/sealing";
import { emptyContents, emptyPersonaContents, encodeContents, type VaultContents } from "./contents";
import { DAMAGED_CONTENTS } from "./errors";
import { vaultLabel } from "./meta";
import { sealBytes, unsealBytes } from "./sealed-bytes";
import { clock, makeVault, USER, type Fixture } from "./testing/vault-fixture";

const text = (value: string) => new TextEncoder().encode(value);
const u32 = (n: number) => [(n >>> 24) & 0xff, (n >>> 16) & 0xff, (n >>> 8) & 0xff, n & 0xff];

/** A saved device state as the core writes it: entries sorted by key. */
function savedState(identity: string, entries: [string, number][]): Uint8Array {
  const out = [1, ...u32(identity.length), ...text(identity), ...u32(4), 9, 9, 9, 9, ...u32(entries.length)];
  for (const [key, fill] of [...entries].sort(([a], [b]) => (a < b ? -1 : 1))) {
    const value = new Array<number>(300).fill(fill);
    out.push(...u32(key.length), ...text(key), ...u32(value.length), ...value);
  }
  return Uint8Array.from(out);
}

const PAIR: [string, number] = ["signature_key_pair\0k", 1];
const packages = (count: number, fill = 2): [string, number][] =>
  Array.from({ length: count }, (_, n) => [`key_package\0ref${n}`, fill] as [string, number]);
const group = (epoch: number): [string, number] => ["group.state\0g", epoch];

/** The sealed record's JSON text as stored, opened with the page's store key. */
async function storedJson(fixture: Fixture, record: "data" | "keys", purpose: "contents" | "key-packages"): Promise<string> {
  const key = await importAesKey(fixture.vault.unlocked().rawStoreKey);
  const sealed = (await fixture.storage.get(record)) as Uint8Array;
  return new TextDecoder().decode(await unsealBytes(key, vaultLabel(purpose, USER), sealed));
}

async function openedVault(): Promise<Fixture> {
  const fixture = makeVault();
  await fixture.vault.create(USER, null);
  return fixture;
}

/** Another page of the same profile, opened on the stored vault. */
async function otherPage(): Promise<Fixture> {
  const fixture = makeVault();
  expect(await fixture.vault.open(USER)).toBe("unlocked");
  return fixture;
}

beforeEach(async () => {
  clock.now = 1_767_000_000_000;
  await makeVault().storage.clear();
});

describe("key packages in a record of their own", () => {
  it("stores them apart from the often written record, and reads the state whole", async () => {
    const fixture = await openedVault();
    const state = savedState(USER, [PAIR, group(1), ...packages(3)]);
    await fixture.vault.write({ ...emptyContents(), deviceState: state });
    const data = await storedJson(fixture, "data", "contents");
    expect(data).not.toContain(btoa("key_package").slice(0, 12));
    expect(data.length).toBeLessThan(2000);
    const { k: tag } = JSON.parse(data) as { k: string };
    expect(JSON.parse(await storedJson(fixture, "keys", "key-packages"))).toEqual({ t: tag, m: expect.any(String), an: {} });
    expect((await fixture.vault.read()).deviceState).toEqual(state);
    expect((await (await otherPage()).vault.read()).deviceState).toEqual(state);
  });

  it("writes them only when they change, in the same transaction as the rest, and nothing for what is stored", async () => {
    const fixture = await openedVault();
    const puts = vi.spyOn(fixture.storage, "putAll");
    const write = (state: Uint8Array, extra: Partial<VaultContents> = {}) =>
      fixture.vault.write({ ...emptyContents(), deviceState: state, ...extra });
    await write(savedState(USER, [PAIR, group(1), ...packages(3)]));
    const keysBefore = await fixture.storage.get("keys");
    await write(savedState(USER, [PAIR, group(2), ...packages(3)]));
    await write(savedState(USER, [PAIR, group(2), ...packages(3)]));
    await write(savedState(USER, [PAIR, group(2), ...packages(3)]), { inboxSeq: 5 });
    await write(savedState(USER, [PAIR, group(2), ...packages(2)]), { inboxSeq: 5 });
    expect(puts.mock.calls.map(([records]) => records.map(([key]) => key))).toEqual([["data", "keys"], ["data"], ["data"], ["data", "keys"]]);
    expect(await fixture.storage.get("keys")).not.toEqual(keysBefore);
    const read = await (await otherPage()).vault.read();
    expect(read).toMatchObject({ inboxSeq: 5, deviceState: savedState(USER, [PAIR, group(2), ...packages(2)]) });
  });

  it("reads the often written record alone while the key packages are the ones the page knows", async () => {
    const fixture = await openedVault();
    const state = (epoch: number, count: number) => savedState(USER, [PAIR, group(epoch), ...packages(count)]);
    await fixture.vault.write({ ...emptyContents(), deviceState: state(1, 3) });
    const other = await otherPage();
    expect((await other.vault.read()).deviceState).toEqual(state(1, 3));
    const gets = vi.spyOn(other.storage, "get");
    const getAlls = vi.spyOn(other.storage, "getAll");
    // a new group state from the first page: the second reads "data" alone
    await fixture.vault.write({ ...emptyContents(), deviceState: state(2, 3) });
    expect((await other.vault.read()).deviceState).toEqual(state(2, 3));
    expect([gets.mock.calls.length, getAlls.mock.calls.length]).toEqual([1, 0]);
    // a package consumed there: "data" names other packages, so both are read, together
    await fixture.vault.write({ ...emptyContents(), deviceState: state(3, 2) });
    expect((await other.vault.read()).deviceState).toEqual(state(3, 2));
    expect([gets.mock.calls.length, getAlls.mock.calls.length]).toEqual([2, 1]);
    // and the first page sees what the second wrote
    await other.vault.write({ ...(await other.vault.read()), inboxSeq: 4 });
    expect(await fixture.vault.read()).toMatchObject({ inboxSeq: 4, deviceState: state(3, 2) });
  });

  it("keeps what a locked read saw over an earlier read of the page that ends after it", async () => {
    const fixture = await openedVault();
    const other = await otherPage();
    const write = async (page: Fixture, inboxSeq: number) => page.vault.write({ ...(await page.vault.read()), inboxSeq });
    await write(other, 2);
    // a read of the page without the lock, held back once it has read the stored record
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    const get = fixture.storage.get.bind(fixture.storage);
    const gets = vi.spyOn(fixture.storage, "get").mockImplementationOnce(async (key) => {
      const record = await get(key);
      await held;
      return record;
    });
    const earlier = fixture.vault.read();
    await vi.waitFor(() => expect(gets).toHaveBeenCalled());
    await write(other, 3);
    const locked = await fixture.vault.read();
    expect(locked).toMatchObject({ inboxSeq: 3 });
    release();
    expect(await earlier).toMatchObject({ inboxSeq: 2 });
    // contents as the earlier read saw them are not what is stored now, so they are written
    await fixture.vault.write({ ...locked, inboxSeq: 2 });
    expect(await (await otherPage()).vault.read()).toMatchObject({ inboxSeq: 2 });
  });

  it("refuses contents whose key-package record is missing", async () => {
    const fixture = await openedVault();
    await fixture.vault.write({ ...emptyContents(), deviceState: savedState(USER, [PAIR, ...packages(2)]) });
    const records = { meta: await fixture.storage.get("meta"), data: await fixture.storage.get("data") };
    await fixture.storage.clear();
    await fixture.storage.put("meta", records.meta);
    await fixture.storage.put("data", records.data);
    await expect((await otherPage()).vault.read()).rejects.toThrow(DAMAGED_CONTENTS);
  });

  it("keeps each persona's packages beside the main identity's", async () => {
    const fixture = await openedVault();
    const main = savedState(USER, [PAIR, group(1), ...packages(4)]);
    const persona = savedState("anon-1", [PAIR, ...packages(2, 7)]);
    await fixture.vault.write({ ...emptyContents(), deviceState: main, personas: { "anon-1": { ...emptyPersonaContents(), deviceState: persona } } });
    const keys = JSON.parse(await storedJson(fixture, "keys", "key-packages")) as { an: Record<string, string> };
    expect(Object.keys(keys.an)).toEqual(["anon-1"]);
    const read = await (await otherPage()).vault.read();
    expect(read.deviceState).toEqual(main);
    expect(read.personas["anon-1"]?.deviceState).toEqual(persona);
  });

  it("opens a vault stored with whole states and moves their packages out on the next write", async () => {
    const fixture = await openedVault();
    const state = savedState(USER, [PAIR, group(1), ...packages(3)]);
    // the earlier layout: one sealed record holding every state whole
    const earlier = JSON.stringify(encodeContents({ ...emptyContents(), deviceState: state, inboxSeq: 8 }));
    const key = await importAesKey(fixture.vault.unlocked().rawStoreKey);
    const meta = await fixture.storage.get("meta");
    await fixture.storage.clear();
    await fixture.storage.put("meta", meta);
    await fixture.storage.put("data", await sealBytes(key, vaultLabel("contents", USER), text(earlier)));
    const page = await otherPage();
    const contents = await page.vault.read();
    expect(contents).toMatchObject({ inboxSeq: 8, deviceState: state });
    expect(await page.storage.get("keys")).toBeUndefined();
    await page.vault.write({ ...contents, inboxSeq: 9 });
    expect(await storedJson(page, "data", "contents")).not.toContain(btoa("key_package").slice(0, 12));
    expect(await (await otherPage()).vault.read()).toMatchObject({ inboxSeq: 9, deviceState: state });
  });

  it("keeps a state the core could not read whole, and refuses a damaged key-package record", async () => {
    const fixture = await openedVault();
    await fixture.vault.write({ ...emptyContents(), deviceState: Uint8Array.of(1, 2, 3) });
    expect((await (await otherPage()).vault.read()).deviceState).toEqual(Uint8Array.of(1, 2, 3));
    const key = await importAesKey(fixture.vault.unlocked().rawStoreKey);
    const { k: tag } = JSON.parse(await storedJson(fixture, "data", "contents")) as { k: string };
    for (const damaged of [`{"t": "${tag}", "m": 4, "an": {}}`, `{"t": "${tag}", "m": "***", "an": {}}`, `{"t": "other", "an": {}}`, `{"an": {}}`, "[]", "not json"]) {
      await fixture.storage.put("keys", await sealBytes(key, vaultLabel("key-packages", USER), text(damaged)));
      await expect((await otherPage()).vault.read()).rejects.toThrow(DAMAGED_CONTENTS);
    }
  });
});
