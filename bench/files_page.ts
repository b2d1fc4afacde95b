// The files benchmark's page side, bundled into the real program's probe: the web client's own upload and download
// of one file through the shell's HTTP bridge, each beside raw Web Crypto AES-GCM over the same chunks.
import { apiClient } from "../ui/src/api/client";
import { expectData } from "../ui/src/api/expect-data";
import { storeSession } from "../ui/src/bridge/shell-bridge";
import { base64url } from "../ui/src/codec/base64";
import { chunkCipherLength, fileChunks } from "../ui/src/files/chunk-crypto";
import { CHUNK_BYTES, CHUNK_PLAIN_BYTES } from "../ui/src/files/limits";
import { downloadFile, uploadFile } from "../ui/src/files/transfer";
import { invoke } from "../ui/src/shell/invoke";

export interface FilesFigures {
  size: number;
  chunks: number;
  rawSealMs: number;
  rawOpenMs: number;
  uploadMs: number;
  downloadMs: number;
  downloadStartedAt: number;
  downloadEndedAt: number;
  matches: boolean;
  /** The same chunks through the bridge alone: PUT into a second upload, GET of the first; and one bare crossing. */
  bridgePutMs: number;
  bridgeGetMs: number;
  crossingMs: number;
  chunkCrossingMs: number;
}

const RANDOM_STEP = 65_536;

/** A file of `size` bytes headed as a zip archive: one random chunk repeated. */
function benchFile(size: number): Blob {
  const chunk = new Uint8Array(Math.min(size, CHUNK_PLAIN_BYTES));
  for (let at = 0; at < chunk.length; at += RANDOM_STEP) crypto.getRandomValues(chunk.subarray(at, at + RANDOM_STEP));
  chunk.set([0x50, 0x4b, 0x03, 0x04]);
  const parts: Uint8Array<ArrayBuffer>[] = [];
  for (let left = size; left > 0; left -= chunk.length) parts.push(left >= chunk.length ? chunk : chunk.slice(0, left));
  return new Blob(parts);
}

/** Raw AES-GCM sealing then opening of the file's chunks, one after another as the transfer does; in ms. */
async function rawCrypto(file: Blob): Promise<{ sealMs: number; openMs: number }> {
  const key = await crypto.subtle.generateKey({ name: "AES-GCM", length: 256 }, false, ["encrypt", "decrypt"]);
  const { chunks } = fileChunks(file.size);
  const plain: Uint8Array<ArrayBuffer>[] = [];
  for (let index = 0; index < chunks; index += 1) {
    plain.push(new Uint8Array(await file.slice(CHUNK_PLAIN_BYTES * index, CHUNK_PLAIN_BYTES * (index + 1)).arrayBuffer()));
  }
  const iv = (index: number) => {
    const bytes = new Uint8Array(12);
    new DataView(bytes.buffer).setUint32(8, index);
    return bytes;
  };
  const sealed: ArrayBuffer[] = [];
  let started = performance.now();
  for (const [index, bytes] of plain.entries()) sealed.push(await crypto.subtle.encrypt({ name: "AES-GCM", iv: iv(index) }, key, bytes));
  const sealMs = performance.now() - started;
  started = performance.now();
  for (const [index, bytes] of sealed.entries()) await crypto.subtle.decrypt({ name: "AES-GCM", iv: iv(index) }, key, bytes);
  return { sealMs, openMs: performance.now() - started };
}

async function sameBytes(a: Blob, b: Blob): Promise<boolean> {
  if (a.size !== b.size) return false;
  for (let at = 0; at < a.size; at += CHUNK_PLAIN_BYTES) {
    const part = (blob: Blob) => blob.slice(at, at + CHUNK_PLAIN_BYTES).arrayBuffer();
    const [x, y] = (await Promise.all([part(a), part(b)])).map((bytes) => new Uint8Array(bytes)) as [Uint8Array, Uint8Array];
    for (let i = 0; i < x.length; i += 1) if (x[i] !== y[i]) return false;
  }
  return true;
}

/** Zero chunks of the sealed sizes PUT into a fresh upload of the chat, then every chunk of `fileId` GET, without crypto. */
async function bridgeOnly(chatId: string, fileId: string, size: number): Promise<{ putMs: number; getMs: number }> {
  const client = apiClient();
  const { chunks, cipherSize } = fileChunks(size);
  const opened = await expectData(client.POST("/v1/files", { body: { chatId, size: cipherSize, chunkSize: CHUNK_BYTES } }));
  const sealed = new Uint8Array(CHUNK_BYTES);
  let started = performance.now();
  for (let index = 0; index < chunks; index += 1) {
    const body = index < chunks - 1 ? sealed : sealed.subarray(0, chunkCipherLength(size, index));
    await expectData(
      client.PUT("/v1/files/{fileId}/chunks/{index}", {
        params: { path: { fileId: opened.fileId ?? "", index } },
        body: body as unknown as string,
        bodySerializer: (bytes: string) => bytes,
        headers: { "Content-Type": "application/octet-stream" },
      }),
    );
  }
  const putMs = performance.now() - started;
  started = performance.now();
  for (let index = 0; index < chunks; index += 1) {
    const path = { fileId, index };
    await expectData(client.GET("/v1/files/{fileId}/chunks/{index}", { params: { path }, parseAs: "arrayBuffer" }));
  }
  return { putMs, getMs: performance.now() - started };
}

/** The mean time of one command's round trip through the shell, bare and with a sealed chunk's bytes as its body. */
async function crossingMs(): Promise<{ bare: number; withChunk: number }> {
  const mean = async (times: number, body?: Uint8Array) => {
    const started = performance.now();
    for (let i = 0; i < times; i += 1) await invoke("plugin:app|version", {}, body);
    return (performance.now() - started) / times;
  };
  return { bare: await mean(200), withChunk: await mean(10, new Uint8Array(CHUNK_BYTES)) };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 1500));

/**
 * Gives the page's client the access token (no refresh token, so the start page stays), then times the baseline,
 * the upload, the download and the bridge's share of them.
 */
export async function runFilesBench(accessToken: string, size: number): Promise<FilesFigures> {
  await storeSession({ accessToken });
  const chat = await expectData(apiClient().POST("/v1/chats/self"));
  const chatId = (chat as { id: string }).id;
  const file = benchFile(size);
  const raw = await rawCrypto(file);

  let started = performance.now();
  const { fileId, key } = await uploadFile(chatId, file, () => {});
  const uploadMs = performance.now() - started;

  await settle();
  const attachment = { fileId, key: base64url.encode(key), kind: "application/zip" as const, name: "bench.zip", size };
  const downloadStartedAt = Date.now();
  started = performance.now();
  const received = await downloadFile(attachment, () => {});
  const downloadMs = performance.now() - started;
  const downloadEndedAt = Date.now();
  const bridge = await bridgeOnly(chatId, fileId, size);
  const crossing = await crossingMs();
  return {
    bridgePutMs: bridge.putMs,
    bridgeGetMs: bridge.getMs,
    crossingMs: crossing.bare,
    chunkCrossingMs: crossing.withChunk,
    size,
    chunks: fileChunks(size).chunks,
    rawSealMs: raw.sealMs,
    rawOpenMs: raw.openMs,
    uploadMs,
    downloadMs,
    downloadStartedAt,
    downloadEndedAt,
    matches: await sameBytes(file, received),
  };
}
