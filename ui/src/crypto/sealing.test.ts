import { expect, it } from "vitest";
import { deriveAesKey, importAesKey, isBytes, seal, sealJson, unseal, unsealJson } from "./sealing";

const secret = new Uint8Array(32).fill(1);
const text = (value: string) => new TextEncoder().encode(value);

it("opens only under the same key and label, with a fresh IV each time", async () => {
  const key = await deriveAesKey(secret, "velmor test v1");
  const first = await seal(key, "record-a", text("hello"));
  const second = await seal(key, "record-a", text("hello"));
  expect(first.iv).toHaveLength(12);
  expect(first.iv).not.toEqual(second.iv);
  expect(new TextDecoder().decode(await unseal(key, "record-a", first))).toBe("hello");
  await expect(unseal(key, "record-b", first)).rejects.toThrow();
  await expect(unseal(await deriveAesKey(secret, "velmor other v1"), "record-a", first)).rejects.toThrow();
  await expect(unseal(await importAesKey(secret), "record-a", first)).rejects.toThrow();
});

it("keeps its keys inside Web Crypto", async () => {
  for (const key of [await deriveAesKey(secret, "velmor test v1"), await importAesKey(secret)]) {
    expect(key.extractable).toBe(false);
    expect(key.algorithm).toMatchObject({ name: "AES-GCM", length: 256 });
    await expect(crypto.subtle.exportKey("raw", key)).rejects.toThrow();
  }
});

it("seals JSON, and tells byte arrays from other values", async () => {
  const key = await importAesKey(secret);
  expect(await unsealJson(key, "list", await sealJson(key, "list", [{ id: "c1" }]))).toEqual([{ id: "c1" }]);
  expect([isBytes(new Uint8Array(1)), isBytes(new Uint16Array(1)), isBytes([1]), isBytes(null)]).toEqual([true, false, false, false]);
});
