// The page half of bench/vault: the vault's operations in Chromium on the test-only vault page
// (real IndexedDB, Web Crypto, hash-wasm and the fake shell's keychain), each beside a baseline
// measured in the same page. Prints one JSON object of medians in milliseconds.
//
//   vite-node bench/vault_page.ts     (run by bench/vault from ui/, VELMOR_UI_HARNESS_DIST set)
import { startHarness } from "../ui/browser/harness-page";
import type { VaultHarness } from "../ui/harness/vault/main";

type VaultWindow = { velmorHarness: VaultHarness };

export interface PageFigures {
  open: number;
  rawOpen: number;
  readWrite: number;
  rawReadWrite: number;
  /** The same with the state of 50 groups of two members. */
  readWritePairs: number;
  rawReadWritePairs: number;
  unlock: number;
  argon2: number;
  stateBytes: number;
  pairStateBytes: number;
}

// Saved states as the core exports them: 50 groups of this device alone (the core benchmark's
// device), and 50 groups of two members each.
const STATE_BYTES = { alone: 36_280, pairs: 50_979 };

const harness = await startHarness("vault");
try {
  const figures = await harness.page.evaluate(async (stateBytes): Promise<PageFigures> => {
    const { vault: module, argon2 } = (window as unknown as VaultWindow).velmorHarness;
    const { Vault, VaultStorage, VAULT_KDF, vault } = module;
    const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
    async function sample(count: number, timed: () => Promise<unknown>, setup: () => Promise<unknown> = async () => undefined) {
      const times: number[] = [];
      for (let n = 0; n < count + 2; n += 1) {
        await setup();
        const start = performance.now();
        await timed();
        if (n >= 2) times.push(performance.now() - start); // two warm-up rounds
      }
      return median(times);
    }
    const request = <T>(req: IDBRequest<T>) =>
      new Promise<T>((resolve, reject) => {
        req.onsuccess = () => resolve(req.result);
        req.onerror = () => reject(req.error);
      });
    const rawConnection = () => request(indexedDB.open("tarnwick-vault", 1));
    const done = (transaction: IDBTransaction) =>
      new Promise<void>((resolve, reject) => {
        transaction.oncomplete = () => resolve();
        transaction.onerror = () => reject(transaction.error);
      });

    const withState = async (bytes: number) => {
      const deviceState = new Uint8Array(bytes);
      for (let at = 0; at < bytes; at += 65_536) crypto.getRandomValues(deviceState.subarray(at, at + 65_536));
      await vault.update(async (contents) => ({ contents: { ...contents, deviceState, deviceId: "device-1" }, result: null }));
    };
    await vault.create("bench", crypto.getRandomValues(new Uint8Array(32)));
    await withState(stateBytes.alone);

    // open in device mode, as a page does once: a new connection, `meta`, "vault_key", the unwrap
    const open = await sample(30, () => new Vault({ storage: new VaultStorage() }).open("bench"));
    const rawOpen = await sample(30, async () => {
      const db = await rawConnection();
      await request(db.transaction("records").objectStore("records").get("meta"));
      db.close();
    });

    // read + write of the whole contents with the device state
    const db = await rawConnection();
    const rawGetPut = async () => {
      const data = await request(db.transaction("records").objectStore("records").get("data"));
      const transaction = db.transaction("records", "readwrite");
      transaction.objectStore("records").put(data, "data");
      await done(transaction);
    };
    // each write moves the inbox position, as a device operation's does: a write of what is stored writes nothing
    let seq = 0;
    const readWriteNext = async () => vault.write({ ...(await vault.read()), inboxSeq: (seq += 1) });
    const readWrite = await sample(30, readWriteNext);
    const rawReadWrite = await sample(30, rawGetPut);
    await withState(stateBytes.pairs);
    const readWritePairs = await sample(30, readWriteNext);
    const rawReadWritePairs = await sample(30, rawGetPut);
    db.close();

    // unlock at VAULT_KDF on a freshly opened page vault, beside Argon2id alone
    await vault.setPasscode("2468");
    let page = new Vault();
    const unlock = await sample(
      5,
      () => page.unlock("2468"),
      async () => {
        page = new Vault();
        await page.open("bench");
      },
    );
    const salt = crypto.getRandomValues(new Uint8Array(16));
    const argon2id = await sample(5, () => argon2.argon2Passcode(argon2.passcodeBytes("2468"), salt, VAULT_KDF));
    await vault.wipe();
    return {
      open,
      rawOpen,
      readWrite,
      rawReadWrite,
      readWritePairs,
      rawReadWritePairs,
      unlock,
      argon2: argon2id,
      stateBytes: stateBytes.alone,
      pairStateBytes: stateBytes.pairs,
    };
  }, STATE_BYTES);
  console.log(JSON.stringify(figures));
} finally {
  await harness.close();
}
