import { beforeEach, describe, expect, it, vi } from "vitest";
import { emptyContents, type VaultContents } from "./contents";
import { deviceCache } from "./device-cache";
import { NO_PASSCODE_SET, TooSoon, VAULT_LOCKED, Wiped, WrongPasscode } from "./errors";
import { VAULT_KDF } from "./kdf";
import type { VaultMeta } from "./meta";
import { PersonaVault } from "./persona-vault";
import { clock, databaseNames, fastDerivation, makeVault, USER, type Fixture } from "./testing/vault-fixture";

const HISTORY_KEY = new Uint8Array(32).fill(9);

beforeEach(async () => {
  clock.now = 1_767_000_000_000;
  await makeVault().storage.clear();
  await deviceCache.clear();
});

async function deviceVault(keyFill = 7): Promise<Fixture> {
  const fixture = makeVault(keyFill);
  await fixture.vault.create(USER, HISTORY_KEY);
  return fixture;
}

/** A vault with the passcode "2468", opened afresh as a reload would, so it is locked. */
async function passcodeVault(options: { wipe?: boolean } = {}): Promise<Fixture> {
  const { vault } = await deviceVault();
  await vault.setPasscode("2468");
  if (options.wipe) await vault.setOptions({ wipeAfterFailures: true });
  const page = makeVault();
  expect(await page.vault.open(USER)).toBe("locked");
  return page;
}

const storedMeta = async (fixture: Fixture) => (await fixture.storage.get("meta")) as VaultMeta;

/** Waits out the wait now due, then tries a wrong passcode. */
async function wrongTry(vault: Fixture["vault"]): Promise<unknown> {
  clock.now += vault.waitSeconds() * 1000;
  return vault.unlock("0000").catch((error: unknown) => error);
}

describe("the passcode lock", () => {
  it("counts failures 1 to 11 with their waits, and keeps the count across a reload", async () => {
    const page = await passcodeVault();
    const seen: [number, number][] = [];
    for (let n = 1; n <= 11; n += 1) {
      const error = await wrongTry(page.vault);
      expect(error).toBeInstanceOf(WrongPasscode);
      const { failures, waitSeconds, message } = error as WrongPasscode;
      expect(message).toBe("The passcode is not correct.");
      seen.push([failures, waitSeconds]);
    }
    expect(seen).toEqual([
      [1, 0], [2, 0], [3, 30], [4, 60], [5, 120], [6, 240], [7, 480], [8, 960], [9, 1920], [10, 3600], [11, 3600],
    ]);
    const reloaded = makeVault();
    expect(await reloaded.vault.open(USER)).toBe("locked");
    expect(reloaded.vault.waitSeconds()).toBe(3600);
    expect(await storedMeta(reloaded)).toMatchObject({ failures: 11, lastFailure: clock.now });
  });

  it("wipes both databases at the tenth failure with erase on, and a second page hears it", async () => {
    const page = await passcodeVault({ wipe: true });
    await deviceCache.writeList(HISTORY_KEY, [{ id: "chat" }]);
    const other = makeVault();
    await other.vault.open(USER);
    const heard = vi.fn();
    other.vault.onChange(heard);
    for (let n = 1; n <= 9; n += 1) expect(await wrongTry(page.vault)).toBeInstanceOf(WrongPasscode);
    expect(page.vault.waitSeconds()).toBe(1920);
    const tenth = await wrongTry(page.vault);
    expect(tenth).toBeInstanceOf(Wiped);
    expect((tenth as Wiped).message).toBe("Too many wrong passcodes. This device was signed out.");
    expect(page.vault.status).toBe("missing");
    expect(await databaseNames()).not.toEqual(expect.arrayContaining(["tarnwick-vault"]));
    expect(await databaseNames()).not.toContain("velmor-cache");
    await vi.waitFor(() => expect(heard).toHaveBeenCalledWith("missing"));
    expect(other.vault.status).toBe("missing");
    expect(await other.storage.get("meta")).toBeUndefined();
  });

  it("refuses a try during the wait without counting it", async () => {
    const page = await passcodeVault();
    for (let n = 1; n <= 3; n += 1) await wrongTry(page.vault);
    clock.now += 10_000;
    const error = await page.vault.unlock("2468").catch((failure: unknown) => failure);
    expect(error).toBeInstanceOf(TooSoon);
    expect((error as TooSoon).waitSeconds).toBe(20);
    expect((error as TooSoon).message).toBe("Try again in 20 s.");
    expect((await storedMeta(page)).failures).toBe(3);
    expect(page.derive).toHaveBeenCalledTimes(3);
  });

  it("resets both counters on the right passcode and tells the listeners", async () => {
    const page = await passcodeVault();
    await wrongTry(page.vault);
    await wrongTry(page.vault);
    const heard = vi.fn();
    page.vault.onChange(heard);
    await page.vault.unlock("2468");
    expect(page.vault.status).toBe("unlocked");
    expect(heard).toHaveBeenCalledWith("unlocked");
    expect(await storedMeta(page)).toMatchObject({ failures: 0, lastFailure: 0 });
    expect((await page.vault.read()).historyKey).toEqual(HISTORY_KEY);
  });

  it("takes a last failure in the future as now, so a clock set back waits no longer than the backoff", async () => {
    const page = await passcodeVault();
    const meta = await storedMeta(page);
    await page.storage.put("meta", { ...meta, failures: 3, lastFailure: clock.now + 86_400_000 });
    // unseen by any display: the first try waits the backoff, counted from now
    expect(await page.vault.unlock("2468").catch((error: unknown) => error)).toEqual(new TooSoon(30));
    clock.now += 30_000;
    expect(await wrongTry(page.vault)).toMatchObject({ failures: 4 });
    // shown by the lock screen after a reload: the countdown it shows is the one honoured
    await page.storage.put("meta", { ...(await storedMeta(page)), lastFailure: clock.now + 86_400_000 });
    const reloaded = makeVault();
    await reloaded.vault.open(USER);
    expect(reloaded.vault.waitSeconds()).toBe(60);
    clock.now += 60_000;
    expect(reloaded.vault.waitSeconds()).toBe(0);
    await reloaded.vault.unlock("2468");
    expect(reloaded.vault.status).toBe("unlocked");
  });

  it.each([
    ["t 0", { kdf: { ...VAULT_KDF, t: 0 } }],
    ["t 11", { kdf: { ...VAULT_KDF, t: 11 } }],
    ["t 1.5", { kdf: { ...VAULT_KDF, t: 1.5 } }],
    ["m 8191", { kdf: { ...VAULT_KDF, m: 8191 } }],
    ["m 262145", { kdf: { ...VAULT_KDF, m: 262_145 } }],
    ["p 5", { kdf: { ...VAULT_KDF, p: 5 } }],
    ["no kdf", { kdf: undefined }],
    ["a 15-byte salt", { salt: new Uint8Array(15) }],
  ])("counts a stored kdf with %s as a failed try without deriving", async (_, change) => {
    const page = await passcodeVault();
    await page.storage.put("meta", { ...(await storedMeta(page)), ...change });
    expect(await page.vault.unlock("2468").catch((error: unknown) => error)).toEqual(new WrongPasscode(1, 0));
    expect(page.derive).not.toHaveBeenCalled();
    expect((await storedMeta(page)).failures).toBe(1);
  });

  it("passes a failing vault_key on unchanged and counts nothing", async () => {
    const page = await passcodeVault();
    page.vaultKey.mockRejectedValueOnce(new Error("The keychain is locked"));
    await expect(page.vault.unlock("2468")).rejects.toThrow(new Error("The keychain is locked"));
    expect(page.derive).not.toHaveBeenCalled();
    expect(await storedMeta(page)).toMatchObject({ failures: 0, lastFailure: 0 });
    expect(page.vault.status).toBe("locked");
  });

  it("answers Wiped when another page removed the vault, and refuses to unlock a vault without passcode", async () => {
    const page = await passcodeVault();
    await makeVault().storage.clear();
    await expect(page.vault.unlock("2468")).rejects.toBeInstanceOf(Wiped);
    const device = await deviceVault();
    await expect(device.vault.unlock("2468")).rejects.toThrow(new Error(NO_PASSCODE_SET));
  });

  it("does not open a copy of the records on a machine with another vault key", async () => {
    const page = await passcodeVault();
    const records = { meta: await page.storage.get("meta"), data: await page.storage.get("data") };
    await page.storage.clear();
    const elsewhere = makeVault(8);
    await elsewhere.storage.put("meta", records.meta);
    await elsewhere.storage.put("data", records.data);
    expect(await elsewhere.vault.open(USER)).toBe("locked");
    await expect(elsewhere.vault.unlock("2468")).rejects.toEqual(new WrongPasscode(1, 0));
  });

  it("zeroes the passcode bytes and the derived bytes once they are used", async () => {
    const page = await passcodeVault();
    const seen: Uint8Array[] = [];
    page.derive.mockImplementation(async (passcode, salt, kdf) => {
      const hash = await fastDerivation(passcode, salt, kdf);
      seen.push(passcode, hash);
      return hash;
    });
    await page.vault.unlock("2468");
    expect(page.vault.status).toBe("unlocked");
    expect(seen.map((bytes) => bytes.every((byte) => byte === 0))).toEqual([true, true]);
  });

  it("derives from the NFKC form, so full-width digits open a vault set with ASCII ones", async () => {
    const { vault } = await deviceVault();
    await vault.setPasscode("1234");
    const page = makeVault();
    await page.vault.open(USER);
    await page.vault.unlock("１２３４");
    expect(page.vault.status).toBe("unlocked");
  });
});

describe("opening, locking and the passcode settings", () => {
  it("answers missing for another user's vault and leaves its records as they are", async () => {
    const { storage } = await deviceVault();
    const before = { meta: await storage.get("meta"), data: await storage.get("data") };
    const page = makeVault();
    expect(await page.vault.open("user-2")).toBe("missing");
    expect(page.vault.status).toBe("missing");
    expect({ meta: await storage.get("meta"), data: await storage.get("data") }).toEqual(before);
  });

  it("answers missing for a meta of another format version", async () => {
    const { storage } = await deviceVault();
    await storage.put("meta", { ...((await storage.get("meta")) as VaultMeta), v: 2 });
    expect(await makeVault().vault.open(USER)).toBe("missing");
  });

  it("opens a device-mode vault at once, and fails when the keychain's vault key changed", async () => {
    await deviceVault(7);
    expect(await makeVault(7).vault.open(USER)).toBe("unlocked");
    await expect(makeVault(8).vault.open(USER)).rejects.toThrow();
  });

  it("refuses a vault key from the shell that is not 32 bytes", async () => {
    await deviceVault();
    const page = makeVault();
    page.vaultKey.mockResolvedValue(btoa("sixteen byte key"));
    await expect(page.vault.open(USER)).rejects.toThrow("vault: the shell's vault key is not 32 bytes");
  });

  it("leaves a vault without passcode unlocked on lock", async () => {
    const { vault } = await deviceVault();
    const other = makeVault();
    await other.vault.open(USER);
    await vault.lock();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect([vault.status, other.vault.status]).toEqual(["unlocked", "unlocked"]);
  });

  it("locks this page and the others with a passcode; contents are refused while locked", async () => {
    const { vault } = await deviceVault();
    await vault.setPasscode("2468");
    const other = makeVault();
    await other.vault.open(USER);
    await other.vault.unlock("2468");
    await vault.lock();
    expect(vault.status).toBe("locked");
    expect(vault.rawStoreKey).toBeNull();
    await vi.waitFor(() => expect(other.vault.status).toBe("locked"));
    await expect(vault.read()).rejects.toThrow(new Error(VAULT_LOCKED));
    await expect(vault.write(emptyContents())).rejects.toThrow(new Error(VAULT_LOCKED));
  });

  it("zeroes the raw store key it forgets", async () => {
    const { vault } = await deviceVault();
    await vault.setPasscode("2468");
    const raw = vault.unlocked().rawStoreKey;
    expect(raw.some((byte) => byte !== 0)).toBe(true);
    await vault.lock();
    expect(raw.every((byte) => byte === 0)).toBe(true);
  });

  it("keeps the store key and contents when a passcode is set, and keeps autoLock when it is removed", async () => {
    const { vault, storage } = await deviceVault();
    await vault.write({ ...(await vault.read()), inboxSeq: 42 });
    const dataBefore = await storage.get("data");
    await vault.setOptions({ autoLock: 300 });
    await vault.setPasscode("2468");
    expect(await storage.get("data")).toEqual(dataBefore);
    expect(await storedMeta({ storage } as Fixture)).toMatchObject({
      mode: "passcode",
      keychain: true,
      kdf: VAULT_KDF,
      failures: 0,
      lastFailure: 0,
      autoLock: 300,
    });
    const page = makeVault();
    await page.vault.open(USER);
    await page.vault.unlock("2468");
    expect((await page.vault.read()).inboxSeq).toBe(42);
    await page.vault.setOptions({ wipeAfterFailures: true });
    expect(page.vault.wipeAfterFailures).toBe(true);
    await page.vault.removePasscode();
    expect([page.vault.hasPasscode, page.vault.autoLock, page.vault.wipeAfterFailures]).toEqual([false, 300, false]);
    const meta = await storedMeta(page);
    expect(Object.keys(meta).sort()).toEqual(
      ["autoLock", "failures", "keychain", "lastFailure", "mode", "userId", "v", "wipeAfterFailures", "wrapped"].sort(),
    );
    const reopened = makeVault();
    expect(await reopened.vault.open(USER)).toBe("unlocked");
    expect((await reopened.vault.read()).inboxSeq).toBe(42);
  });

  it("starts a new vault with the defaults and the given history key, replacing the old one", async () => {
    const { vault } = await deviceVault();
    await vault.write({ ...(await vault.read()), inboxSeq: 5 });
    await deviceCache.writeList(HISTORY_KEY, ["cached"]);
    await vault.create("user-2", null);
    expect(await vault.read()).toEqual(emptyContents());
    expect([vault.status, vault.hasPasscode, vault.autoLock, vault.wipeAfterFailures]).toEqual([
      "unlocked",
      false,
      3600,
      false,
    ]);
    expect(await makeVault().vault.open(USER)).toBe("missing");
    expect(await deviceCache.readList(HISTORY_KEY)).toBeNull();
  });

  it("keeps a failed open of the database until a clear forgets it", async () => {
    const { storage } = makeVault();
    const open = vi.spyOn(indexedDB, "open").mockImplementationOnce(() => {
      throw new DOMException("no storage", "UnknownError");
    });
    await expect(storage.get("meta")).rejects.toThrow("no storage");
    await expect(storage.put("meta", {})).rejects.toThrow("no storage");
    expect(open).toHaveBeenCalledTimes(1);
    await storage.clear();
    await expect(storage.get("meta")).resolves.toBeUndefined();
  });
});

describe("the contents", () => {
  it("rejects data that does not decrypt and data that does not decode", async () => {
    const { vault, storage } = await deviceVault();
    const data = (await storage.get("data")) as Uint8Array;
    const flipped = data.slice();
    flipped[20]! ^= 1;
    await storage.put("data", flipped);
    await expect(vault.read()).rejects.toThrow();
    await storage.put("data", "not bytes");
    await expect(vault.read()).rejects.toThrow(new Error("vault: damaged contents"));
  });

  it("updates under the write lock and answers the transform's result", async () => {
    const { vault } = await deviceVault();
    const results = await Promise.all(
      [1, 2, 3].map((n) =>
        vault.update(async (contents) => ({ contents: { ...contents, inboxSeq: contents.inboxSeq + n }, result: n })),
      ),
    );
    expect(results).toEqual([1, 2, 3]);
    expect((await vault.read()).inboxSeq).toBe(6);
  });

  it("lets a persona change only its own record", async () => {
    const { vault } = await deviceVault();
    const sibling = { ...emptyContents(), inboxSeq: 3 };
    const { historyKey: _h, prefs: _p, personas: _a, ...siblingRecord } = sibling;
    await vault.write({ ...(await vault.read()), prefs: { sound: true }, personas: { other: siblingRecord } });
    const persona = new PersonaVault("anon-1", vault);
    const seen = await persona.read();
    expect(seen).toMatchObject({ historyKey: HISTORY_KEY, prefs: { sound: true }, personas: {}, inboxSeq: 0 });
    const changed: VaultContents = {
      ...seen,
      inboxSeq: 7,
      historyKey: new Uint8Array(32),
      prefs: { sound: false },
      personas: { other: { ...siblingRecord, inboxSeq: 99 } },
    };
    await persona.write(changed);
    await persona.update(async (contents) => ({ contents: { ...contents, drafts: { c: "hi" } }, result: null }));
    const main = await vault.read();
    expect(main.historyKey).toEqual(HISTORY_KEY);
    expect(main.prefs).toEqual({ sound: true });
    expect(main.personas.other?.inboxSeq).toBe(3);
    expect(main.personas["anon-1"]).toMatchObject({ inboxSeq: 7, drafts: { c: "hi" } });
    expect(main.personas["anon-1"]).not.toHaveProperty("historyKey");
    expect((await persona.read()).inboxSeq).toBe(7);
  });
});

describe("reading again", () => {
  it("answers a fresh copy each time, and what another page wrote since", async () => {
    const { vault } = await deviceVault();
    await vault.write({ ...(await vault.read()), drafts: { c: "kept" } });
    const first = await vault.read();
    first.drafts.c = "changed in memory";
    first.pendingArchive.push({ chatId: "c", messageId: "m", blob: "b" });
    first.historyKey!.fill(0);
    expect(await vault.read()).toMatchObject({ drafts: { c: "kept" }, pendingArchive: [], historyKey: HISTORY_KEY });

    const other = makeVault();
    await other.vault.open(USER);
    await other.vault.write({ ...(await other.vault.read()), inboxSeq: 41 });
    expect((await vault.read()).inboxSeq).toBe(41);
    await vault.write({ ...(await vault.read()), inboxSeq: 42 });
    expect((await other.vault.read()).inboxSeq).toBe(42);
  });
});

describe("races", () => {
  it("fails a write begun before a wipe and leaves no database", async () => {
    const { vault } = await deviceVault();
    const write = vault.write({ ...emptyContents(), inboxSeq: 1 });
    const wipe = vault.wipe();
    await expect(write).rejects.toThrow(new Error(VAULT_LOCKED));
    await wipe;
    expect(await databaseNames()).not.toContain("tarnwick-vault");
  });

  it("fails a write whose store happens after another page's wipe", async () => {
    const { vault, storage } = await deviceVault();
    await storage.get("meta"); // the connection is open
    const other = makeVault();
    await other.vault.open(USER);
    await other.vault.wipe();
    await expect(vault.write(emptyContents())).rejects.toThrow(new Error(VAULT_LOCKED));
    expect(await databaseNames()).not.toContain("tarnwick-vault");
  });

  it("forgets a vault that another page replaced with a new one, and writes nothing into it", async () => {
    const { vault, storage } = await deviceVault();
    const heard = vi.fn();
    vault.onChange(heard);
    const other = makeVault();
    await other.vault.create("user-2", null);
    await other.vault.write({ ...emptyContents(), inboxSeq: 3 });
    expect(heard).toHaveBeenCalledWith("missing");
    await expect(vault.write(emptyContents())).rejects.toThrow(new Error(VAULT_LOCKED));
    expect((await other.vault.read()).inboxSeq).toBe(3);
    expect(await vault.open(USER)).toBe("missing");
    expect(((await storage.get("meta")) as VaultMeta).userId).toBe("user-2");
  });

  it("lets a write begun under the lock land before a lock forgets the key", async () => {
    const { vault } = await deviceVault();
    await vault.setPasscode("2468");
    let release = () => undefined as void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const update = vault.update(async (contents) => {
      await gate;
      return { contents: { ...contents, inboxSeq: 77 }, result: "written" };
    });
    await new Promise((resolve) => setTimeout(resolve, 0));
    const lock = vault.lock();
    release();
    expect(await update).toBe("written");
    await lock;
    expect(vault.status).toBe("locked");
    await vault.unlock("2468");
    expect((await vault.read()).inboxSeq).toBe(77);
  });

  it("lets another page's update land before a lock heard on the channel forgets the key", async () => {
    const { vault } = await deviceVault();
    await vault.setPasscode("2468");
    const other = makeVault();
    await other.vault.open(USER);
    await other.vault.unlock("2468");
    let release = () => undefined as void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const update = other.vault.update(async (contents) => {
      await gate;
      return { contents: { ...contents, inboxSeq: 88 }, result: "written" };
    });
    const channel = new BroadcastChannel("tw-vault");
    channel.postMessage("lock");
    channel.close();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(other.vault.status).toBe("unlocked");
    release();
    expect(await update).toBe("written");
    await vi.waitFor(() => expect(other.vault.status).toBe("locked"));
    await vault.unlock("2468");
    expect((await vault.read()).inboxSeq).toBe(88);
  });
});
