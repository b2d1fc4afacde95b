// Uploads and downloads of sealed files, chunk after chunk, with progress per chunk. Only a chunk PUT that got no
// HTTP answer is sent again (after 1, 2 and 4 s, the same sealed bytes); an upload is never resumed.
import { apiClient, type ApiClient } from "../api/client";
import { ApiError } from "../api/api-error";
import { expectData } from "../api/expect-data";
import { base64url } from "../codec/base64";
import { translate } from "../i18n";
import type { Attachment } from "../message";
import { withSession } from "../session/with-session";
import { chunkCipherLength, fileChunks, importFileKey, openChunk, sealChunk } from "./chunk-crypto";
import { BadFile } from "./errors";
import { filePersonas } from "./file-personas";
import { imageSize, imageSizeAllowed, isImageKind, sniffKind } from "./image-header";
import { CHUNK_BYTES, CHUNK_PLAIN_BYTES, SNIFF_BYTES } from "./limits";

export type Progress = (done: number, total: number) => void;

export interface UploadResult {
  fileId: string;
  key: Uint8Array<ArrayBuffer>;
}

const RETRY_DELAYS_MS = [1000, 2000, 4000];

/** A request that failed without an HTTP answer. */
class NoAnswer extends Error {
  constructor(override readonly cause: unknown) {
    super("no answer");
  }
}

const rawBody = (bytes: Uint8Array<ArrayBuffer>) => bytes as unknown as string;
const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
/** A step started ahead: awaited later, and no unhandled rejection when the transfer stops before it is. */
function settledLater<T>(step: Promise<T>): Promise<T> {
  step.catch(() => undefined);
  return step;
}

/** Frees a buffer's bytes now rather than at the next collection, where the platform can (`transfer` detaches it). */
function release(buffer: ArrayBuffer): void {
  (buffer as ArrayBuffer & { transfer?: (length: number) => ArrayBuffer }).transfer?.(0);
}

async function putChunk(client: ApiClient, fileId: string, index: number, sealed: Uint8Array<ArrayBuffer>): Promise<void> {
  for (let attempt = 0; ; attempt += 1) {
    try {
      await withSession(async () => {
        let answer;
        try {
          answer = await client.PUT("/v1/files/{fileId}/chunks/{index}", {
            params: { path: { fileId, index } },
            body: rawBody(sealed),
            bodySerializer: (body: string) => body,
            headers: { "Content-Type": "application/octet-stream" },
          });
        } catch (error) {
          throw new NoAnswer(error);
        }
        await expectData(Promise.resolve(answer));
      });
      return;
    } catch (error) {
      const delay = RETRY_DELAYS_MS[attempt];
      if (!(error instanceof NoAnswer)) throw error;
      if (delay === undefined) throw error.cause;
      await wait(delay);
    }
  }
}

/** Seals and uploads the file into the chat, as the persona when one is given. */
export async function uploadFile(chatId: string, data: Blob, onProgress: Progress, persona?: string): Promise<UploadResult> {
  const client = apiClient(persona);
  const { chunks, cipherSize } = fileChunks(data.size);
  const opened = await withSession(() =>
    expectData(client.POST("/v1/files", { body: { chatId, size: cipherSize, chunkSize: CHUNK_BYTES } })),
  );
  const fileId = opened.fileId ?? "";
  const key = crypto.getRandomValues(new Uint8Array(32));
  const sealing = await importFileKey(key, "encrypt");
  const seal = async (index: number) => {
    const plain = await data.slice(CHUNK_PLAIN_BYTES * index, CHUNK_PLAIN_BYTES * (index + 1)).arrayBuffer();
    const sealed = await sealChunk(sealing, { fileId, index, last: index === chunks - 1 }, new Uint8Array(plain));
    release(plain);
    return sealed;
  };
  // The next chunk is sealed while the one before travels.
  let next = seal(0);
  for (let index = 0; index < chunks; index += 1) {
    const sealed = await next;
    if (index + 1 < chunks) next = settledLater(seal(index + 1));
    await putChunk(client, fileId, index, sealed);
    release(sealed.buffer);
    onProgress(index + 1, chunks);
  }
  await withSession(() => expectData(client.POST("/v1/files/{fileId}/complete", { params: { path: { fileId } } })));
  return { fileId, key };
}

/**
 * A sealed chunk read from its body, which must hold exactly `length` bytes (else `BadFile`, reading stopped). A body
 * that comes in one piece is kept as it came, so the page makes no copy of it.
 */
async function readSealed(body: ReadableStream<Uint8Array> | null | undefined, length: number): Promise<Uint8Array<ArrayBuffer>> {
  const reader = (body ?? new Blob([]).stream()).getReader();
  let sealed: Uint8Array<ArrayBuffer> | null = null;
  let filled = 0;
  for (;;) {
    const { value, done } = await reader.read();
    if (done) break;
    if (filled + value.length > length) {
      await reader.cancel().catch(() => undefined);
      throw new BadFile();
    }
    const whole = filled === 0 && value.length === length && value.byteOffset === 0 && value.buffer.byteLength === length;
    if (whole && value.buffer instanceof ArrayBuffer) {
      sealed = value as Uint8Array<ArrayBuffer>;
    } else {
      sealed ??= new Uint8Array(length);
      sealed.set(value, filled);
    }
    filled += value.length;
  }
  if (filled !== length) throw new BadFile();
  return sealed ?? new Uint8Array(0);
}

/** A chunk's body as it comes. */
type ChunkBody = ReadableStream<Uint8Array> | null | undefined;

/** The GET of a chunk that must be `length` bytes, up to its body; an uncoded declared length that differs is `BadFile` at once. */
async function requestChunk(client: ApiClient, fileId: string, index: number, length: number): Promise<ChunkBody> {
  let answer;
  try {
    answer = await withSession(async () => {
      const result = await client.GET("/v1/files/{fileId}/chunks/{index}", { params: { path: { fileId, index } }, parseAs: "stream" });
      await expectData(Promise.resolve(result));
      return result;
    });
  } catch (error) {
    if (error instanceof ApiError && error.status === 404) throw new BadFile(translate("This file was deleted."));
    throw error;
  }
  // The declared length is the body's as sent: under a content coding, not the decoded chunk's.
  const coding = answer.response.headers.get("Content-Encoding")?.trim().toLowerCase() ?? "identity";
  const declared = coding === "identity" ? answer.response.headers.get("Content-Length") : null;
  if (declared !== null && Number(declared) !== length) {
    await answer.data?.cancel().catch(() => undefined);
    throw new BadFile();
  }
  return answer.data;
}

/** Drops a chunk requested ahead whose bytes are no longer wanted. */
function dropAhead(ahead: Promise<ChunkBody> | undefined): void {
  void ahead?.then((body) => body?.cancel(), () => undefined).catch(() => undefined);
}

/** Checks the first plain bytes against the attachment's kind and, for images, their pixel size. */
function checkHead(head: Uint8Array, attachment: Attachment): void {
  if (sniffKind(head) !== attachment.kind) throw new BadFile();
  if (!isImageKind(attachment.kind)) return;
  const size = imageSize(head, attachment.kind);
  if (!size || !imageSizeAllowed(size)) throw new BadFile(translate("This image is too large to show."));
}

/** Downloads and opens the attachment's file: a blob of its kind, or `BadFile`, or the API error. */
export async function downloadFile(attachment: Attachment, onProgress: Progress): Promise<Blob> {
  const client = apiClient(filePersonas.get(attachment.fileId));
  const { chunks } = fileChunks(attachment.size);
  let opening: CryptoKey;
  try {
    opening = await importFileKey(new Uint8Array(base64url.decode(attachment.key)), "decrypt");
  } catch {
    throw new BadFile();
  }
  // Each opened chunk becomes a blob of its own at once, so the page holds no copy of the whole file. Chunks are
  // downloaded strictly one after another: the next is asked for once this one's bytes are read, while it is opened.
  const parts: Blob[] = [];
  const lengthOf = (index: number) => chunkCipherLength(attachment.size, index);
  const request = (index: number) => settledLater(requestChunk(client, attachment.fileId, index, lengthOf(index)));
  let ahead: Promise<ChunkBody> | undefined = request(0);
  try {
    for (let index = 0; ahead !== undefined; index += 1) {
      const body = await ahead;
      ahead = undefined;
      const sealed = await readSealed(body, lengthOf(index));
      if (index + 1 < chunks) ahead = request(index + 1);
      const place = { fileId: attachment.fileId, index, last: index === chunks - 1 };
      const plain = await openChunk(opening, place, sealed).catch(() => Promise.reject(new BadFile()));
      if (index === 0) checkHead(new Uint8Array(plain, 0, Math.min(SNIFF_BYTES, plain.byteLength)), attachment);
      parts.push(new Blob([plain]));
      release(plain);
      release(sealed.buffer);
      onProgress(index + 1, chunks);
    }
  } catch (error) {
    dropAhead(ahead);
    throw error;
  }
  const blob = new Blob(parts, { type: attachment.kind });
  if (blob.size !== attachment.size) throw new BadFile();
  return blob;
}
