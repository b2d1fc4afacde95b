import { describe, expect, it } from "vitest";
import { base64url } from "../codec/base64";
import { openWithPassword, openWithRecoveryKey, sealWithPassword, sealWithRecoveryKey } from "./escrow";
import { newHistoryKey } from "./history-key";
import { makeRecoveryKey } from "./recovery-key";

const historyKey = newHistoryKey();
const exportKey = base64url.encode(crypto.getRandomValues(new Uint8Array(64)));
const recoveryKey = makeRecoveryKey();

function reshaped(escrow: string, change: (bytes: Uint8Array) => Uint8Array): string {
  return base64url.encode(change(base64url.decode(escrow)));
}

const variants: [string, (bytes: Uint8Array) => Uint8Array][] = [
  ["60 bytes", (b) => b.slice(0, 60)],
  ["62 bytes", (b) => Uint8Array.of(...b, 0)],
  ["format byte 0x02", (b) => Uint8Array.of(2, ...b.slice(1))],
];

describe("the password escrow", () => {
  it("is 61 bytes led by 0x01 and opens with the same export key", async () => {
    const escrow = await sealWithPassword(historyKey, exportKey);
    const bytes = base64url.decode(escrow);
    expect(bytes).toHaveLength(61);
    expect(bytes[0]).toBe(1);
    expect(await openWithPassword(escrow, exportKey)).toEqual(historyKey);
  });

  it.each(variants)("fails with the format error for %s", async (_, change) => {
    const escrow = reshaped(await sealWithPassword(historyKey, exportKey), change);
    await expect(openWithPassword(escrow, exportKey)).rejects.toThrow("history key: unknown format");
  });

  it("fails with the decryption error under another export key", async () => {
    const escrow = await sealWithPassword(historyKey, exportKey);
    const other = base64url.encode(new Uint8Array(64));
    await expect(openWithPassword(escrow, other)).rejects.toMatchObject({ name: "OperationError" });
  });
});

describe("the recovery escrow", () => {
  it("opens with the recovery key text, also typed loosely", async () => {
    const escrow = await sealWithRecoveryKey(historyKey, recoveryKey);
    expect(base64url.decode(escrow)).toHaveLength(61);
    expect(await openWithRecoveryKey(escrow, recoveryKey.toLowerCase().replace(/-/g, " "))).toEqual(historyKey);
  });

  it.each(variants)("gives none for %s", async (_, change) => {
    const escrow = reshaped(await sealWithRecoveryKey(historyKey, recoveryKey), change);
    expect(await openWithRecoveryKey(escrow, recoveryKey)).toBeNull();
  });

  it("gives none for another key, a malformed key or a text that is no escrow", async () => {
    const escrow = await sealWithRecoveryKey(historyKey, recoveryKey);
    expect(await openWithRecoveryKey(escrow, makeRecoveryKey())).toBeNull();
    expect(await openWithRecoveryKey(escrow, "UUUU")).toBeNull();
    expect(await openWithRecoveryKey("%%%", recoveryKey)).toBeNull();
  });

  it("refuses to seal under a malformed key", async () => {
    await expect(sealWithRecoveryKey(historyKey, "1234")).rejects.toThrow("recovery key: bad format");
  });
});
