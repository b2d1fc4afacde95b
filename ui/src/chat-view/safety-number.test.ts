import { createHash } from "node:crypto";
import { beforeEach, describe, expect, test } from "vitest";
import { emptyContents, VAULT_WRITE_LOCK, type Vault } from "../vault";
import { makeVault, USER } from "../vault/testing/vault-fixture";
import { checkSafetyNumber, compareBytes, safetyNumber, userSafetyDigits } from "./safety-number";

// The digits as the rule gives them, with node's own SHA-512.
function expectedDigits(userId: string, keys: Uint8Array[]): string {
  const sorted = Buffer.concat([...keys].sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b))));
  let x = Buffer.concat([Buffer.from([0, 1]), sorted, Buffer.from(userId, "utf8")]);
  for (let round = 0; round < 5200; round += 1) x = createHash("sha512").update(x).update(sorted).digest();
  return [0, 1, 2, 3, 4, 5].map((group) => (x.readUIntBE(group * 5, 5) % 100_000).toString().padStart(5, "0")).join("");
}

const bytes = (...values: number[]) => new Uint8Array(values);
const KEY_A = bytes(...Array.from({ length: 32 }, (_, at) => at));
const KEY_B = bytes(0x00, 0x01, 0xff);
const KEY_C = bytes(0x00, 0x01);

describe("safety digits", () => {
  test.each([
    ["no keys", "user-with-none", []],
    ["one key", "5a1c0b9e-0000-4000-8000-000000000001", [KEY_A]],
    ["three keys, one a prefix of another", "ümlaut-user", [KEY_A, KEY_B, KEY_C]],
  ])("%s: the rule's 30 digits", async (_name, userId, keys) => {
    const digits = await userSafetyDigits(userId, keys);
    expect(digits).toMatch(/^\d{30}$/);
    expect(digits).toBe(expectedDigits(userId, keys));
  });

  test("the order of a user's keys does not matter; another key does", async () => {
    const base = await userSafetyDigits("u", [KEY_A, KEY_B, KEY_C]);
    expect(await userSafetyDigits("u", [KEY_C, KEY_A, KEY_B])).toBe(base);
    expect(await userSafetyDigits("u", [KEY_B, KEY_C, KEY_A])).toBe(base);
    expect(await userSafetyDigits("u", [KEY_A, KEY_B])).not.toBe(base);
  });

  test.each([
    [bytes(1, 2), bytes(1, 3), -1],
    [bytes(1, 2), bytes(1, 2, 0), -1],
    [bytes(9), bytes(1, 2, 3), 1],
    [bytes(), bytes(), 0],
  ])("compareBytes(%o, %o) has the sign %i", (a, b, sign) => {
    expect(Math.sign(compareBytes(a, b))).toBe(sign);
  });

  test("both users see the same 60 digits, the smaller user id's half first", async () => {
    const alice = { userId: "b-alice", keys: [KEY_A] };
    const bob = { userId: "a-bob", keys: [KEY_B, KEY_C] };
    const seenByAlice = await safetyNumber(alice, bob);
    expect(seenByAlice).toMatch(/^\d{60}$/);
    expect(await safetyNumber(bob, alice)).toBe(seenByAlice);
    expect(seenByAlice).toBe(expectedDigits("a-bob", [KEY_B, KEY_C]) + expectedDigits("b-alice", [KEY_A]));
  });
});

describe("the vault's safety record", () => {
  let vault: Vault;
  let writes: number;
  const keys = new Map<string, Uint8Array[]>();
  const keysOf = async (userId: string) => keys.get(userId) ?? [];

  beforeEach(async () => {
    ({ vault } = makeVault());
    await vault.create(USER, null);
    writes = 0;
    const write = vault.write.bind(vault);
    vault.write = (contents) => {
      writes += 1;
      return write(contents);
    };
    keys.clear();
    keys.set(USER, [KEY_A]);
    keys.set("peer", [KEY_B]);
  });

  const check = () => checkSafetyNumber(USER, "peer", { keysOf, vault });

  test("new, then unchanged without a write, then replaced with `changed` when the peer adds a device", async () => {
    const first = await check();
    expect(first).toEqual({ number: await safetyNumber({ userId: USER, keys: [KEY_A] }, { userId: "peer", keys: [KEY_B] }), verified: false, changed: false });
    expect((await vault.read()).safety).toEqual({ peer: { seen: first.number, verified: false, changed: false } });
    expect(writes).toBe(1);

    expect(await check()).toEqual(first);
    expect(writes).toBe(1);

    keys.set("peer", [KEY_C, KEY_B]);
    const second = await check();
    expect(second.number).not.toBe(first.number);
    expect(second.changed).toBe(true);
    expect((await vault.read()).safety.peer).toEqual({ seen: second.number, verified: false, changed: true });
    expect(writes).toBe(2);

    expect(await check()).toEqual(second);
    expect(writes).toBe(2);
  });

  test("other peers' records and the rest of the vault are kept", async () => {
    const other = { seen: "1".repeat(60), verified: true, changed: false };
    await vault.write({ ...emptyContents(), inboxSeq: 41, safety: { other } });
    await check();
    const contents = await vault.read();
    expect(contents.inboxSeq).toBe(41);
    expect(contents.safety.other).toEqual(other);
  });

  test("the read-modify-write waits for the vault write lock", async () => {
    let release!: () => void;
    const held = navigator.locks.request(VAULT_WRITE_LOCK, () => new Promise<void>((done) => (release = done)));
    const checking = check();
    await new Promise((done) => setTimeout(done, 300));
    expect(writes).toBe(0);
    release();
    await held;
    await checking;
    expect(writes).toBe(1);
  });
});
