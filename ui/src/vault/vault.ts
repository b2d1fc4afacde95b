// The page's vault: the store key, how it is wrapped, the passcode lock with its waits, and the
// sealed contents. Other pages hear of a lock or a wipe on the channel "tw-vault".
import { base64 } from "../codec/base64";
import { importAesKey } from "../crypto/sealing";
import { emptyContents, encodeContents, decodeContents, type VaultContents } from "./contents";
import { deviceCache } from "./device-cache";
import { DAMAGED_CONTENTS, NO_PASSCODE_SET, TooSoon, VAULT_LOCKED, Wiped, WrongPasscode } from "./errors";
import { argon2Passcode, kdfWithinBounds, passcodeBytes, SALT_BYTES, VAULT_KDF, type KdfParams, type PasscodeDerivation } from "./kdf";
import {
  decodeKeyPackages,
  encodeKeyPackages,
  noKeyPackages,
  sameKeyPackages,
  withKeyPackages,
  withoutKeyPackages,
  type KeyPackageRecord,
} from "./key-package-record";
import { withVaultLock } from "./lock";
import { DEFAULT_AUTO_LOCK, metaOf, vaultLabel, type VaultMeta } from "./meta";
import { backoffSeconds, WIPE_AFTER } from "./passcode";
import { isBytes, sameBytes, sealBytes, unsealBytes } from "./sealed-bytes";
import { vaultStorage, type VaultStorage } from "./storage";
import { defaultVaultKeySource, deviceKey, passcodeWrapKey, vaultKeyBytes, type VaultKeySource } from "./wrapping";

export type VaultStatus = "locked" | "missing" | "unlocked";
export type VaultListener = (status: VaultStatus) => void;

export interface UnlockedVault {
  storeKey: CryptoKey;
  rawStoreKey: Uint8Array;
  meta: VaultMeta;
}

export interface VaultOptions {
  autoLock?: number;
  wipeAfterFailures?: boolean;
}

export type VaultTransform<R> = (
  contents: VaultContents,
) => Promise<{ contents: VaultContents; result: R }> | { contents: VaultContents; result: R };

/** What a vault works with; tests give their own storage, clock, vault key and a fast derivation. */
export interface VaultDependencies {
  storage: VaultStorage;
  vaultKey: VaultKeySource;
  derive: PasscodeDerivation;
  now: () => number;
  clearDeviceCache: () => Promise<void>;
}

export const VAULT_CHANNEL = "tw-vault";
const STORE_KEY_BYTES = 32;

const defaults: VaultDependencies = {
  storage: vaultStorage,
  vaultKey: defaultVaultKeySource,
  derive: argon2Passcode,
  now: () => Date.now(),
  clearDeviceCache: () => (typeof indexedDB === "undefined" ? Promise.resolve() : deviceCache.clear()),
};

const encoder = new TextEncoder();

/** A sealed record this page last read or wrote, and the JSON text it seals. */
interface KnownRecord {
  sealed: Uint8Array;
  json: string;
}

/** A `keys` record this page last read or wrote, what it holds and the tag that names it. */
interface KnownKeys {
  sealed: Uint8Array;
  record: KeyPackageRecord;
  tag: string;
}

/** The `data` and `keys` records this page last read or wrote; `keys` undefined while there is none. */
interface KnownContents {
  data: KnownRecord;
  keys: KnownKeys | undefined;
}

/** The field of the `data` JSON that names the `keys` record written with it: a fresh random tag per `keys` write. */
const KEYS_TAG = "k";
const KEYS_TAG_BYTES = 12;

export class Vault {
  readonly storage: VaultStorage;
  storeKey: CryptoKey | null = null;
  rawStoreKey: Uint8Array | null = null;
  meta: VaultMeta | null = null;
  readonly channel: BroadcastChannel | undefined;
  readonly listeners = new Set<VaultListener>();
  private readonly dependencies: VaultDependencies;
  /** Spares the decryption while the stored record is the one this page saw last; dropped with the key. */
  private known: KnownContents | null = null;

  constructor(dependencies: Partial<VaultDependencies> = {}) {
    this.dependencies = { ...defaults, ...dependencies };
    this.storage = this.dependencies.storage;
    // another page deletes the database: its wipe, or its new vault; either way this one is gone
    this.storage.onReplaced(() => this.forget("missing"));
    if (typeof BroadcastChannel === "function") {
      this.channel = new BroadcastChannel(VAULT_CHANNEL);
      this.channel.onmessage = (event: MessageEvent<unknown>) => this.heard(event.data);
    }
  }

  onChange(listener: VaultListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  get status(): VaultStatus {
    if (this.storeKey) return "unlocked";
    return this.meta ? "locked" : "missing";
  }

  get hasPasscode(): boolean {
    return this.meta?.mode === "passcode";
  }

  get autoLock(): number {
    return this.meta?.autoLock ?? DEFAULT_AUTO_LOCK;
  }

  get wipeAfterFailures(): boolean {
    return this.meta?.wipeAfterFailures ?? false;
  }

  /** A new vault for this user in device mode, replacing any vault and device cache on the machine. */
  async create(userId: string, historyKey: Uint8Array | null): Promise<void> {
    this.dropKey();
    this.meta = null;
    await this.storage.clear();
    await this.dependencies.clearDeviceCache();
    const raw = crypto.getRandomValues(new Uint8Array(STORE_KEY_BYTES));
    const wrapKey = await deviceKey(this.dependencies.vaultKey);
    const meta: VaultMeta = {
      v: 1,
      userId,
      mode: "device",
      keychain: true,
      wrapped: await sealBytes(wrapKey, vaultLabel("store-key", userId), raw),
      failures: 0,
      lastFailure: 0,
      autoLock: DEFAULT_AUTO_LOCK,
      wipeAfterFailures: false,
    };
    this.holdKey(raw, await importAesKey(raw));
    this.meta = meta;
    await this.storage.put("meta", meta);
    await this.write({ ...emptyContents(), historyKey });
  }

  /** Reads `meta` and answers the state; a device-mode vault is unlocked at once. */
  async open(userId: string): Promise<VaultStatus> {
    const meta = metaOf(await this.storage.get("meta"), userId);
    if (!meta) {
      this.dropKey();
      this.meta = null;
      return "missing";
    }
    this.meta = meta;
    if (meta.mode === "device" && meta.keychain && !this.storeKey) {
      const wrapKey = await deviceKey(this.dependencies.vaultKey);
      const raw = await this.openStoreKey(wrapKey, meta);
      this.holdKey(raw, await importAesKey(raw));
    }
    return this.status;
  }

  /**
   * Seconds before the next passcode try is allowed. A `lastFailure` in the future (a clock set
   * back) is taken as the time it is first seen, so the wait never exceeds the backoff.
   */
  waitSeconds(at: number = this.dependencies.now()): number {
    const meta = this.meta;
    if (!meta) return 0;
    if (meta.lastFailure > at) this.meta = { ...meta, lastFailure: at };
    const since = Math.floor((at - Math.min(meta.lastFailure, at)) / 1000);
    return Math.max(0, backoffSeconds(meta.failures) - since);
  }

  unlock(passcode: string): Promise<void> {
    return withVaultLock(() => this.tryUnlock(passcode));
  }

  async tryUnlock(passcode: string): Promise<void> {
    const stored = metaOf(await this.storage.get("meta"), this.meta?.userId);
    if (!stored) throw new Wiped();
    const meta = this.settled(stored);
    this.meta = meta;
    if (meta !== stored) await this.storage.put("meta", meta);
    if (meta.mode !== "passcode" || !meta.salt) throw new Error(NO_PASSCODE_SET);
    const wait = this.waitSeconds();
    if (wait > 0) throw new TooSoon(wait);
    // A failing "vault_key" is the shell's, not a wrong try: it passes unchanged.
    const vaultKey = await vaultKeyBytes(this.dependencies.vaultKey);
    let raw: Uint8Array;
    try {
      if (!kdfWithinBounds(meta.kdf, meta.salt)) throw new Error("vault: passcode parameters out of bounds");
      const wrapKey = await this.passcodeKey(passcode, meta.salt, meta.kdf, meta.userId, vaultKey);
      raw = await this.openStoreKey(wrapKey, meta);
    } catch {
      return this.countFailure(meta);
    } finally {
      vaultKey.fill(0);
    }
    const unlocked: VaultMeta = { ...meta, failures: 0, lastFailure: 0 };
    await this.storage.put("meta", unlocked);
    this.meta = unlocked;
    this.holdKey(raw, await importAesKey(raw));
    this.tell("unlocked");
  }

  /** With a passcode: forgets the store key once running vault writes are done, and tells other pages. */
  async lock(): Promise<void> {
    if (!this.hasPasscode) return;
    await withVaultLock(() => this.forget("locked"));
    this.channel?.postMessage("lock");
  }

  unlocked(): UnlockedVault {
    const { storeKey, rawStoreKey, meta } = this;
    if (!storeKey || !rawStoreKey || !meta) throw new Error(VAULT_LOCKED);
    return { storeKey, rawStoreKey, meta };
  }

  /** Wraps the same store key under the passcode; the caller checks `passcodeAcceptable` first. */
  async setPasscode(passcode: string): Promise<void> {
    const { meta } = this.unlocked();
    const salt = crypto.getRandomValues(new Uint8Array(SALT_BYTES));
    const kdf: KdfParams = { ...VAULT_KDF };
    const vaultKey = await vaultKeyBytes(this.dependencies.vaultKey);
    let wrapKey: CryptoKey;
    try {
      wrapKey = await this.passcodeKey(passcode, salt, kdf, meta.userId, vaultKey);
    } finally {
      vaultKey.fill(0);
    }
    const next: VaultMeta = {
      ...this.unlocked().meta,
      mode: "passcode",
      keychain: true,
      salt,
      kdf,
      wrapped: await this.wrapStoreKey(wrapKey, meta.userId),
      failures: 0,
      lastFailure: 0,
    };
    await this.storage.put("meta", next);
    this.meta = next;
  }

  async removePasscode(): Promise<void> {
    const { meta } = this.unlocked();
    const wrapKey = await deviceKey(this.dependencies.vaultKey);
    const next: VaultMeta = {
      v: 1,
      userId: meta.userId,
      mode: "device",
      keychain: true,
      wrapped: await this.wrapStoreKey(wrapKey, meta.userId),
      failures: 0,
      lastFailure: 0,
      autoLock: meta.autoLock ?? DEFAULT_AUTO_LOCK,
      wipeAfterFailures: false,
    };
    await this.storage.put("meta", next);
    this.meta = next;
  }

  async setOptions({ autoLock, wipeAfterFailures }: VaultOptions): Promise<void> {
    const next: VaultMeta = {
      ...this.unlocked().meta,
      ...(autoLock !== undefined && { autoLock }),
      ...(wipeAfterFailures !== undefined && { wipeAfterFailures }),
    };
    await this.storage.put("meta", next);
    this.meta = next;
  }

  /**
   * The contents; the empty contents while there is no `data` record. The `data` record names the
   * `keys` record written with it: while that is the one this page knows, `data` alone is read,
   * else both in one transaction. A vault stored before the key packages had a record of their own
   * reads as it was.
   */
  async read(): Promise<VaultContents> {
    const { storeKey, meta } = this.unlocked();
    const before = this.known;
    const data = await this.storage.get("data");
    if (data === undefined) return emptyContents();
    let opened = await this.openData(storeKey, meta.userId, data);
    let keys = opened.keysTag !== undefined && this.known?.keys?.tag === opened.keysTag ? this.known.keys : undefined;
    if (!keys) {
      const [again, sealedKeys] = await this.storage.getAll(["data", "keys"]);
      if (again === undefined) return emptyContents();
      if (!isBytes(again) || !sameBytes(again, data as Uint8Array)) opened = await this.openData(storeKey, meta.userId, again);
      if (sealedKeys !== undefined) keys = await this.openKeyPackages(storeKey, meta.userId, sealedKeys);
      if (keys?.tag !== opened.keysTag) throw new Error(DAMAGED_CONTENTS);
    }
    const contents = withKeyPackages(decodeContents(opened.stored), keys?.record ?? noKeyPackages());
    // a read or write of this page that ended meanwhile saw the records later than this one
    if (this.storeKey === storeKey && this.known === before) this.known = { data: opened.known, keys };
    return contents;
  }

  /**
   * Seals and stores the contents: the key packages only when they changed, in the same
   * transaction, and nothing when the contents are what is stored. A lock or wipe meanwhile makes
   * it fail with "vault: locked".
   */
  async write(contents: VaultContents): Promise<void> {
    const { storeKey, meta } = this.unlocked();
    const apart = withoutKeyPackages(contents);
    const known = this.known;
    const keysStored = known !== null && sameKeyPackages(known.keys?.record ?? noKeyPackages(), apart.keyPackages);
    const keys = keysStored ? known.keys : await this.sealKeyPackages(storeKey, meta.userId, apart.keyPackages);
    const dataJson = JSON.stringify({ ...encodeContents(apart.contents), ...(keys && { [KEYS_TAG]: keys.tag }) });
    if (keysStored && known.data.json === dataJson) return;
    const data = await sealBytes(storeKey, vaultLabel("contents", meta.userId), encoder.encode(dataJson));
    if (this.storeKey !== storeKey) throw new Error(VAULT_LOCKED);
    this.known = null;
    await this.storage.putAll(keysStored || !keys ? [["data", data]] : [["data", data], ["keys", keys.sealed]]);
    if (this.storeKey === storeKey) this.known = { data: { sealed: data, json: dataJson }, keys };
  }

  /** Read, transform and write under the vault write lock; answers the transform's result. */
  update<R>(transform: VaultTransform<R>): Promise<R> {
    return withVaultLock(async () => {
      const { contents, result } = await transform(await this.read());
      await this.write(contents);
      return result;
    });
  }

  /** Removes the vault and the device cache, and tells other pages, also when a deletion failed. */
  async wipe(): Promise<void> {
    this.forget("missing");
    try {
      await this.storage.clear();
      await this.dependencies.clearDeviceCache();
    } finally {
      this.channel?.postMessage("wiped");
    }
  }

  wipeNow(): Promise<void> {
    return this.wipe();
  }

  private heard(message: unknown): void {
    if (message === "lock") void withVaultLock(() => this.forget("locked"));
    else if (message === "wiped") this.forget("missing");
  }

  /** The stored `meta` with a future `lastFailure` moved to the time this page first saw it, else now. */
  private settled(stored: VaultMeta): VaultMeta {
    const now = this.dependencies.now();
    if (stored.lastFailure <= now) return stored;
    const held = this.meta;
    const seen = held && held.failures === stored.failures && held.lastFailure <= now ? held.lastFailure : now;
    return { ...stored, lastFailure: seen };
  }

  private async countFailure(meta: VaultMeta): Promise<never> {
    const failed: VaultMeta = { ...meta, failures: meta.failures + 1, lastFailure: this.dependencies.now() };
    if (failed.wipeAfterFailures && failed.failures >= WIPE_AFTER) {
      await this.wipe();
      throw new Wiped();
    }
    await this.storage.put("meta", failed);
    this.meta = failed;
    throw new WrongPasscode(failed.failures, backoffSeconds(failed.failures));
  }

  private async passcodeKey(
    passcode: string,
    salt: Uint8Array,
    kdf: KdfParams,
    userId: string,
    vaultKey: Uint8Array,
  ): Promise<CryptoKey> {
    const bytes = passcodeBytes(passcode);
    let hash: Uint8Array;
    try {
      hash = await this.dependencies.derive(bytes, salt, kdf);
    } finally {
      bytes.fill(0);
    }
    return passcodeWrapKey(hash, new Uint8Array(vaultKey), userId);
  }

  /** The `data` record's JSON (this page's known text when the bytes are the same), its value and the tag of its `keys`. */
  private async openData(storeKey: CryptoKey, userId: string, data: unknown) {
    if (!isBytes(data)) throw new Error(DAMAGED_CONTENTS);
    const known = this.known?.data;
    const json = known && sameBytes(known.sealed, data) ? known.json : await this.openJson(storeKey, "contents", userId, data);
    let stored: unknown;
    try {
      stored = JSON.parse(json);
    } catch {
      throw new Error(DAMAGED_CONTENTS);
    }
    const tag = typeof stored === "object" && stored !== null ? (stored as Record<string, unknown>)[KEYS_TAG] : undefined;
    return { known: { sealed: data, json }, stored, keysTag: typeof tag === "string" ? tag : undefined };
  }

  /** The JSON text of a sealed record; a record that is not UTF-8 is damage. */
  private async openJson(storeKey: CryptoKey, purpose: "contents" | "key-packages", userId: string, sealed: Uint8Array): Promise<string> {
    const plain = await unsealBytes(storeKey, vaultLabel(purpose, userId), sealed);
    try {
      return new TextDecoder("utf-8", { fatal: true }).decode(plain);
    } catch {
      throw new Error(DAMAGED_CONTENTS);
    }
  }

  /** A new `keys` record of the key packages, under a fresh tag. */
  private async sealKeyPackages(storeKey: CryptoKey, userId: string, record: KeyPackageRecord): Promise<KnownKeys> {
    const tag = base64.encode(crypto.getRandomValues(new Uint8Array(KEYS_TAG_BYTES)));
    const sealed = await sealBytes(storeKey, vaultLabel("key-packages", userId), encoder.encode(encodeKeyPackages(record, tag)));
    return { sealed, record, tag };
  }

  private async openKeyPackages(storeKey: CryptoKey, userId: string, sealed: unknown): Promise<KnownKeys> {
    if (!isBytes(sealed)) throw new Error(DAMAGED_CONTENTS);
    const known = this.known?.keys;
    if (known && sameBytes(known.sealed, sealed)) return known;
    return { sealed, ...decodeKeyPackages(await this.openJson(storeKey, "key-packages", userId, sealed)) };
  }

  private async openStoreKey(wrapKey: CryptoKey, meta: VaultMeta): Promise<Uint8Array> {
    if (!isBytes(meta.wrapped)) throw new Error("vault: damaged store key");
    const raw = await unsealBytes(wrapKey, vaultLabel("store-key", meta.userId), meta.wrapped);
    if (raw.length !== STORE_KEY_BYTES) {
      raw.fill(0);
      throw new Error("vault: damaged store key");
    }
    return raw;
  }

  /** Seals the store key held now: encryption copies the bytes as it starts, before any lock can zero them. */
  private wrapStoreKey(wrapKey: CryptoKey, userId: string): Promise<Uint8Array> {
    return sealBytes(wrapKey, vaultLabel("store-key", userId), this.unlocked().rawStoreKey);
  }

  private holdKey(raw: Uint8Array, storeKey: CryptoKey): void {
    if (this.rawStoreKey !== raw) this.rawStoreKey?.fill(0);
    this.rawStoreKey = raw;
    this.storeKey = storeKey;
  }

  private dropKey(): void {
    this.known = null;
    this.rawStoreKey?.fill(0);
    this.rawStoreKey = null;
    this.storeKey = null;
  }

  /** Forgets the store key ("missing" drops `meta` too) and tells the listeners when the state changed. */
  private forget(as: "locked" | "missing"): void {
    const before = this.status;
    this.dropKey();
    if (as === "missing") this.meta = null;
    if (this.status !== before) this.tell(this.status);
  }

  private tell(status: VaultStatus): void {
    for (const listener of [...this.listeners]) listener(status);
  }
}

export const vault = new Vault();
