import { createCipheriv } from "node:crypto";
import { describe, expect, test } from "vitest";
import { fileChunks, importFileKey, openChunk, sealChunk } from "./chunk-crypto";

const KEY = new Uint8Array(32).map((_, index) => index * 3 + 1);
const FILE_ID = "0b6f4c1e-9a2d-4f3b-8c5e-1d2a3b4c5d6e";

test.each([
  [0, 1, 16],
  [1, 1, 17],
  [4_194_288, 1, 4_194_304],
  [4_194_289, 2, 4_194_321],
  [2 ** 32, 1025, 2 ** 32 + 16 * 1025],
])("fileChunks(%i) is %i chunks, %i bytes sealed", (size, chunks, cipherSize) => {
  expect(fileChunks(size)).toEqual({ chunks, cipherSize });
});

/** Chunk 5 sealed by node's AES-256-GCM with the nonce and additional data the client must use. */
function nodeChunk(plain: Uint8Array, last: boolean): Uint8Array {
  const iv = Buffer.from("000000000000000000000005", "hex");
  const cipher = createCipheriv("aes-256-gcm", KEY, iv).setAAD(Buffer.from(`tarnwick file v1 ${FILE_ID} 5 ${last ? "last" : "more"}`));
  return new Uint8Array(Buffer.concat([cipher.update(plain), cipher.final(), cipher.getAuthTag()]));
}

describe("chunk sealing", () => {
  const plain = new TextEncoder().encode("the fifth chunk of a file");
  const place = { fileId: FILE_ID, index: 5, last: true };

  test("seals exactly as node's AES-256-GCM does and opens node's chunk", async () => {
    const sealing = await importFileKey(new Uint8Array(KEY), "encrypt");
    expect(sealing.extractable).toBe(false);
    expect(await sealChunk(sealing, place, plain)).toEqual(nodeChunk(plain, true));
    const opened = await openChunk(await importFileKey(new Uint8Array(KEY), "decrypt"), place, new Uint8Array(nodeChunk(plain, true)));
    expect(new TextDecoder().decode(opened)).toBe("the fifth chunk of a file");
  });

  test.each([
    ["a moved index", { ...place, index: 6 }],
    ["another file id", { ...place, fileId: "0b6f4c1e-9a2d-4f3b-8c5e-1d2a3b4c5d6f" }],
    ['"more" for "last"', { ...place, last: false }],
  ])("%s fails to open", async (_, elsewhere) => {
    const opening = await importFileKey(new Uint8Array(KEY), "decrypt");
    await expect(openChunk(opening, elsewhere, new Uint8Array(nodeChunk(plain, true)))).rejects.toThrow();
  });

  test("a cut tag fails to open", async () => {
    const opening = await importFileKey(new Uint8Array(KEY), "decrypt");
    await expect(openChunk(opening, place, new Uint8Array(nodeChunk(plain, true).subarray(0, plain.length + 15)))).rejects.toThrow();
  });
});
