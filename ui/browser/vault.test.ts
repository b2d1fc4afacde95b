// The vault in Chromium with real IndexedDB, Web Locks and BroadcastChannel: two pages of one
// profile, the fake shell's keychain vault key, and sign-out's local clearing with the real wipe.
import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { VaultHarness } from "../harness/vault/main";
import { startHarness, type Harness } from "./harness-page";

type VaultWindow = { velmorHarness: VaultHarness };

let harness: Harness;
let first: Page;
let second: Page;

beforeAll(async () => {
  harness = await startHarness("vault");
  first = harness.page;
  second = await harness.browser.context.newPage();
});

afterAll(async () => {
  await harness?.close();
});

beforeEach(async () => {
  await harness.open();
  await first.evaluate(async () => {
    for (const name of ["tarnwick-vault", "velmor-cache"]) {
      await new Promise((resolve) => {
        const request = indexedDB.deleteDatabase(name);
        request.onsuccess = request.onerror = resolve;
      });
    }
    localStorage.clear();
  });
  await second.goto(`${harness.pages.origin}/harness/vault/`);
  await second.waitForFunction(() => "velmorHarness" in window);
});

afterEach(() => {
  expect(harness.watch.violations).toEqual([]);
  expect(harness.watch.errors).toEqual([]);
  harness.watch.clear();
});

const databases = (page: Page) =>
  page.evaluate(async () => (await indexedDB.databases()).map((db) => db.name).sort());

/** Follows the page's vault states from now on, into `window.vaultStates`. */
const followStates = (page: Page) =>
  page.evaluate(() => {
    const states: string[] = [];
    (window as unknown as { vaultStates: string[] }).vaultStates = states;
    (window as unknown as VaultWindow).velmorHarness.vault.vault.onChange((state) => states.push(state));
  });
const statesOf = (page: Page) => page.evaluate(() => (window as unknown as { vaultStates: string[] }).vaultStates);
const statusOf = (page: Page) => page.evaluate(() => (window as unknown as VaultWindow).velmorHarness.vault.vault.status);

describe("the vault in two pages of one profile", () => {
  it("opens with the keychain's vault key, and a lock in one page locks the other", async () => {
    await first.evaluate(async () => {
      const { vault } = (window as unknown as VaultWindow).velmorHarness.vault;
      await vault.create("user-1", new Uint8Array(32).fill(5));
      await vault.update(async (contents) => ({ contents: { ...contents, inboxSeq: 12 }, result: null }));
      await vault.setPasscode("2468");
    });
    const opened = await second.evaluate(async () => {
      const { vault } = (window as unknown as VaultWindow).velmorHarness.vault;
      const state = await vault.open("user-1");
      await vault.unlock("2468");
      return { state, inboxSeq: (await vault.read()).inboxSeq, status: vault.status };
    });
    expect(opened).toEqual({ state: "locked", inboxSeq: 12, status: "unlocked" });
    expect(harness.shell.callsOf("vault_key").length).toBeGreaterThanOrEqual(2);
    await followStates(second);
    await first.evaluate(() => (window as unknown as VaultWindow).velmorHarness.vault.vault.lock());
    await expect.poll(() => statesOf(second)).toEqual(["locked"]);
    expect(await statusOf(first)).toBe("locked");
  });

  it("wipes in one page past the other's open connections, and the other becomes missing", async () => {
    await first.evaluate(() =>
      (window as unknown as VaultWindow).velmorHarness.vault.vault.create("user-1", new Uint8Array(32).fill(5)),
    );
    expect(
      await second.evaluate(async () => {
        const { vault, deviceCache } = (window as unknown as VaultWindow).velmorHarness.vault;
        const state = await vault.open("user-1");
        const { historyKey } = await vault.read();
        await deviceCache.writeList(historyKey!, [{ chat: "c1" }]);
        return { state, list: await deviceCache.readList(historyKey!) };
      }),
    ).toEqual({ state: "unlocked", list: [{ chat: "c1" }] });
    await followStates(second);
    const wiped = await first.evaluate(() =>
      Promise.race([
        (window as unknown as VaultWindow).velmorHarness.vault.vault.wipe().then(() => "wiped"),
        new Promise((resolve) => setTimeout(() => resolve("blocked"), 5000)),
      ]),
    );
    expect(wiped).toBe("wiped");
    await expect.poll(() => statesOf(second)).toEqual(["missing"]);
    expect(await databases(first)).toEqual([]);
    // the other page's late write brings back neither database
    const late = await second.evaluate(async () => {
      const { vault, deviceCache, emptyContents } = (window as unknown as VaultWindow).velmorHarness.vault;
      await deviceCache.writeList(new Uint8Array(32).fill(5), ["late"]);
      return vault.write(emptyContents()).then(
        () => "written",
        (error: Error) => error.message,
      );
    });
    expect(late).toBe("vault: locked");
    expect(await databases(second)).not.toContain("tarnwick-vault");
  });
});

describe("sign-out", () => {
  it("clears the marker, then the keychain's token, then deletes both databases", async () => {
    harness.shell.keychain.set("refresh-token", "refresh-1");
    const steps = await first.evaluate(async () => {
      const { vault, session, shell } = (window as unknown as VaultWindow).velmorHarness;
      await vault.vault.create("user-1", new Uint8Array(32).fill(5));
      await vault.deviceCache.writeList(new Uint8Array(32).fill(5), []);
      session.markSignedIn();
      const steps: { step: string; marker: boolean }[] = [];
      const real = shell.transport();
      shell.setTransport({
        ...real,
        invoke: (command, args, body) => {
          if (command === "token_clear") steps.push({ step: command, marker: session.isMarkedSignedIn() });
          return real.invoke(command, args, body);
        },
      });
      const deleteDatabase = indexedDB.deleteDatabase.bind(indexedDB);
      indexedDB.deleteDatabase = (name: string) => {
        steps.push({ step: `delete ${name}`, marker: session.isMarkedSignedIn() });
        return deleteDatabase(name);
      };
      await session.signOut().catch(() => undefined);
      return steps;
    });
    expect(steps).toEqual([
      { step: "token_clear", marker: false },
      { step: "delete tarnwick-vault", marker: false },
      { step: "delete velmor-cache", marker: false },
    ]);
    expect(harness.shell.keychain.has("refresh-token")).toBe(false);
    expect(await databases(first)).toEqual([]);
    expect(await statusOf(first)).toBe("missing");
  });
});
