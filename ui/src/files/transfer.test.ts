// Uploads and downloads over a fake HTTP bridge: the retry rule, progress, and the checks of a downloaded file.
import { Blob as NodeBlob } from "node:buffer";
import { createCipheriv } from "node:crypto";
import { afterEach, beforeEach, describe, expect, onTestFinished, test, vi } from "vitest";
import { errorBody, FakeShell, installFakeShell, json } from "../session/testing/fake-shell";
import { base64url } from "../codec/base64";
import type { Attachment } from "../message";

const FILE_ID = "5f0c2b8e-3d4a-4e6f-9a1b-2c3d4e5f6a7b";
const CHAT_ID = "11111111-2222-4333-8444-555555555555";
const KEY = new Uint8Array(32).fill(9);
const PDF = new TextEncoder().encode("%PDF-1.4 a small document");

let shell: FakeShell;

// jsdom's Blob cannot be read back; the webview's and node's can.
vi.stubGlobal("Blob", NodeBlob);

async function transfer() {
  return import("./transfer");
}

beforeEach(async () => {
  vi.resetModules();
  shell = await installFakeShell();
});
afterEach(() => vi.useRealTimers());

const pathOf = (request: Request) => `${request.method} ${new URL(request.url).pathname}`;

/** Answers the upload's open and complete; chunk PUTs get the next of `chunkAnswers` ("drop" fails the transport). */
function uploadService(chunkAnswers: Array<"drop" | Response>) {
  shell.http = (request) => {
    const path = pathOf(request);
    if (path === "POST /v1/files") return json(200, { fileId: FILE_ID });
    if (path === `POST /v1/files/${FILE_ID}/complete`) return new Response(null, { status: 204 });
    const answer = chunkAnswers.shift() ?? new Response(null, { status: 204 });
    if (answer === "drop") throw new Error("connection reset");
    return answer;
  };
}

/** Lets the upload run on until `done` holds (file reads and crypto are not timers). */
async function until(done: () => boolean): Promise<void> {
  while (!done()) await new Promise((resolve) => setImmediate(resolve));
}

const chunkPuts = () => shell.requests.filter((request) => request.method === "PUT");

/** A file of two chunks headed as a PDF. */
function twoChunkPdf(): Uint8Array<ArrayBuffer> {
  const big = new Uint8Array(4_194_288 + 10).fill(0x25);
  big.set(PDF);
  return big;
}

/**
 * `ArrayBuffer.prototype.transfer` as a browser has it (node 20 lacks it), detaching the buffer, on the page's buffers
 * and on node's own (its Blob and crypto make those); the buffers it was called on, for the test's duration.
 */
function detachingTransfer(): ArrayBuffer[] {
  const released: ArrayBuffer[] = [];
  for (const prototype of new Set([ArrayBuffer.prototype, Object.getPrototypeOf(Buffer.alloc(0).buffer) as object])) {
    Object.defineProperty(prototype, "transfer", {
      configurable: true,
      value(this: ArrayBuffer, length: number) {
        released.push(this);
        structuredClone(this, { transfer: [this] });
        return new ArrayBuffer(length);
      },
    });
    onTestFinished(() => void Reflect.deleteProperty(prototype, "transfer"));
  }
  return released;
}

describe("uploadFile", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] }));

  test("drop, drop, success: three identical PUTs after 1 s and 2 s, then complete", async () => {
    uploadService(["drop", "drop"]);
    const { uploadFile } = await transfer();
    const progress: Array<[number, number]> = [];
    const upload = uploadFile(CHAT_ID, new Blob([PDF]), (done, total) => progress.push([done, total]));
    await until(() => chunkPuts().length === 1);
    await vi.advanceTimersByTimeAsync(999);
    expect(chunkPuts()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await until(() => chunkPuts().length === 2);
    await vi.advanceTimersByTimeAsync(1999);
    expect(chunkPuts()).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    const result = await upload;
    const puts = chunkPuts();
    expect(puts).toHaveLength(3);
    const bodies = await Promise.all(puts.map(async (put) => new Uint8Array(await put.arrayBuffer())));
    expect(bodies[0]!.length).toBe(PDF.length + 16);
    expect(bodies[1]).toEqual(bodies[0]);
    expect(bodies[2]).toEqual(bodies[0]);
    expect(puts[0]!.headers.get("Content-Type")).toBe("application/octet-stream");
    expect(new URL(puts[0]!.url).pathname).toBe(`/v1/files/${FILE_ID}/chunks/0`);
    expect(progress).toEqual([[1, 1]]);
    expect(result.fileId).toBe(FILE_ID);
    const opened = JSON.parse(await shell.requests[0]!.text());
    expect(opened).toEqual({ chatId: CHAT_ID, size: PDF.length + 16, chunkSize: 4_194_304 });
    expect(shell.requests.map(pathOf).at(-1)).toBe(`POST /v1/files/${FILE_ID}/complete`);
  });

  test("four drops end the upload with the transport's error, never completing", async () => {
    uploadService(["drop", "drop", "drop", "drop"]);
    const { uploadFile } = await transfer();
    const upload = uploadFile(CHAT_ID, new Blob([PDF]), () => undefined);
    const failed = expect(upload).rejects.toThrow();
    for (const [tries, delay] of [[1, 1000], [2, 2000], [3, 4000]] as const) {
      await until(() => chunkPuts().length === tries);
      await vi.advanceTimersByTimeAsync(delay);
    }
    await failed;
    expect(chunkPuts()).toHaveLength(4);
    expect(shell.requests.map(pathOf)).not.toContain(`POST /v1/files/${FILE_ID}/complete`);
  });

  test("an HTTP error is not retried: the ApiError ends the upload", async () => {
    uploadService([errorBody(500, "internal", "Something broke.")]);
    const { uploadFile } = await transfer();
    await expect(uploadFile(CHAT_ID, new Blob([PDF]), () => undefined)).rejects.toMatchObject({ name: "ApiError", status: 500, message: "Something broke." });
    expect(chunkPuts()).toHaveLength(1);
  });

  test("each chunk's plain and sealed bytes are freed once sent, never before", async () => {
    uploadService([]);
    const released = detachingTransfer();
    const { uploadFile } = await transfer();
    await uploadFile(CHAT_ID, new Blob([twoChunkPdf()]), () => undefined);
    const bodies = await Promise.all(chunkPuts().map(async (put) => (await put.arrayBuffer()).byteLength));
    expect(bodies).toEqual([4_194_304, 26]);
    expect(released.map((buffer) => buffer.byteLength)).toEqual([0, 0, 0, 0]);
  });

  test("the persona's client sends X-Persona on every request", async () => {
    uploadService([]);
    const { uploadFile } = await transfer();
    await uploadFile(CHAT_ID, new Blob([PDF]), () => undefined, "persona-1");
    expect(shell.requests.map((request) => request.headers.get("X-Persona"))).toEqual(["persona-1", "persona-1", "persona-1"]);
  });
});

/** Chunk `index` of `plain` sealed by node's AES-256-GCM. */
function sealedChunk(plain: Uint8Array, index: number, last: boolean, fileId = FILE_ID): Uint8Array {
  const iv = Buffer.alloc(12);
  iv.writeBigUInt64BE(BigInt(index), 4);
  const cipher = createCipheriv("aes-256-gcm", KEY, iv).setAAD(Buffer.from(`tarnwick file v1 ${fileId} ${index} ${last ? "last" : "more"}`));
  return new Uint8Array(Buffer.concat([cipher.update(plain), cipher.final(), cipher.getAuthTag()]));
}

const attachment = (overrides: Partial<Attachment> = {}): Attachment => ({
  fileId: FILE_ID,
  key: base64url.encode(KEY),
  kind: "application/pdf",
  name: "doc.pdf",
  size: PDF.length,
  ...overrides,
});

function downloadService(chunks: Array<Uint8Array | Response>) {
  shell.http = (request) => {
    const index = Number(new URL(request.url).pathname.split("/").at(-1));
    const chunk = chunks[index];
    if (!chunk) return errorBody(404, "not_found");
    return chunk instanceof Response ? chunk : new Response(new Uint8Array(chunk), { headers: { "Content-Type": "application/octet-stream" } });
  };
}

describe("downloadFile", () => {
  test("opens the chunks into a blob of the kind, with progress per chunk, through the file's persona", async () => {
    downloadService([sealedChunk(PDF, 0, true)]);
    const { downloadFile } = await transfer();
    const { filePersonas } = await import("./file-personas");
    filePersonas.set(FILE_ID, "persona-2");
    const progress: Array<[number, number]> = [];
    const blob = await downloadFile(attachment(), (done, total) => progress.push([done, total]));
    expect(blob.type).toBe("application/pdf");
    expect(new TextDecoder().decode(await blob.arrayBuffer())).toBe("%PDF-1.4 a small document");
    expect(progress).toEqual([[1, 1]]);
    expect(shell.requests[0]!.headers.get("X-Persona")).toBe("persona-2");
  });

  test.each([
    ["a chunk the service no longer has", [errorBody(404, "not_found")], {}, "This file was deleted."],
    ["a chunk one byte too long", [new Uint8Array([...sealedChunk(PDF, 0, true), 0])], {}, "This file is damaged or not what it claims to be."],
    ["a chunk one byte too short", [sealedChunk(PDF, 0, true).subarray(1)], {}, "This file is damaged or not what it claims to be."],
    ["a chunk of another file", [sealedChunk(PDF, 0, true, "5f0c2b8e-3d4a-4e6f-9a1b-2c3d4e5f6a7c")], {}, "This file is damaged or not what it claims to be."],
    ["a kind that differs", [sealedChunk(PDF, 0, true)], { kind: "application/zip" }, "This file is damaged or not what it claims to be."],
    ["a size that differs", [sealedChunk(PDF, 0, true)], { size: PDF.length + 1 }, "This file is damaged or not what it claims to be."],
  ] as const)("%s fails with BadFile", async (_, chunks, overrides, message) => {
    downloadService([...chunks]);
    const { downloadFile } = await transfer();
    await expect(downloadFile(attachment(overrides), () => undefined)).rejects.toMatchObject({ name: "BadFile", message });
  });

  test("reading stops at the first bad chunk; an image too large to show fails", async () => {
    const big = new Uint8Array(4_194_288 + 10).fill(0x25);
    big.set(PDF);
    downloadService([new Uint8Array([...sealedChunk(big.subarray(0, 4_194_288), 0, false), 1]), sealedChunk(big.subarray(4_194_288), 1, true)]);
    const { downloadFile } = await transfer();
    await expect(downloadFile(attachment({ size: big.length }), () => undefined)).rejects.toMatchObject({ name: "BadFile" });
    expect(shell.requests).toHaveLength(1);

    const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0x23, 0x28, 0, 0, 0, 100]);
    downloadService([sealedChunk(png, 0, true)]);
    await expect(downloadFile(attachment({ kind: "image/png", size: png.length }), () => undefined)).rejects.toMatchObject({ message: "This image is too large to show." });
  });

  test("the next chunk is asked for only once one is read; a declared length that differs stops at once", async () => {
    const big = twoChunkPdf();
    const sealed = [sealedChunk(big.subarray(0, 4_194_288), 0, false), sealedChunk(big.subarray(4_194_288), 1, true)];
    const declared = (bytes: Uint8Array) => ({ "Content-Type": "application/octet-stream", "Content-Length": String(bytes.length) });
    // The first body read waits a while for a second chunk's request: none may come while a chunk is read.
    let askedWhileReading = 0;
    const invoke = shell.invoke.bind(shell);
    shell.invoke = async (command, args, body) => {
      if (command === "plugin:http|fetch_read_body" && askedWhileReading === 0) {
        for (let turns = 0; shell.requests.length < 2 && turns < 50; turns += 1) await new Promise((resolve) => setImmediate(resolve));
        askedWhileReading = shell.requests.length;
      }
      return invoke(command, args, body);
    };
    downloadService(sealed.map((bytes) => new Response(new Uint8Array(bytes), { headers: declared(bytes) })));
    const { downloadFile } = await transfer();
    const progress: Array<[number, number]> = [];
    const blob = await downloadFile(attachment({ size: big.length }), (done, total) => progress.push([done, total]));
    expect(askedWhileReading).toBe(1);
    expect(Buffer.from(await blob.arrayBuffer()).equals(big)).toBe(true);
    expect(progress).toEqual([[1, 2], [2, 2]]);

    const long = new Uint8Array(sealed[0]!.length + 1);
    long.set(sealed[0]!);
    downloadService([new Response(long, { headers: declared(long) }), sealed[1]!]);
    await expect(downloadFile(attachment({ size: big.length }), () => undefined)).rejects.toMatchObject({ name: "BadFile" });
    expect(shell.requests.filter((request) => request.method === "GET")).toHaveLength(3);
  });

  test("a content-coded answer's declared length is its coded body's, which the decoded chunk need not match", async () => {
    // The bridge, as a browser, asks for gzip and hands on the decoded bytes under the head as sent.
    const sealed = sealedChunk(PDF, 0, true);
    const coded = (encoding: string) =>
      new Response(new Uint8Array(sealed), { headers: { "Content-Type": "application/octet-stream", "Content-Encoding": encoding, "Content-Length": "30" } });
    const { downloadFile } = await transfer();
    for (const encoding of ["gzip", "br"]) {
      downloadService([coded(encoding)]);
      const blob = await downloadFile(attachment(), () => undefined);
      expect(new TextDecoder().decode(await blob.arrayBuffer()), encoding).toBe("%PDF-1.4 a small document");
    }
    downloadService([coded("identity")]);
    await expect(downloadFile(attachment(), () => undefined)).rejects.toMatchObject({ name: "BadFile" });
  });

  test("each chunk's sealed and plain bytes are freed once in the blob", async () => {
    const big = twoChunkPdf();
    downloadService([sealedChunk(big.subarray(0, 4_194_288), 0, false), sealedChunk(big.subarray(4_194_288), 1, true)]);
    const released = detachingTransfer();
    const { downloadFile } = await transfer();
    const blob = await downloadFile(attachment({ size: big.length }), () => undefined);
    expect(Buffer.from(await blob.arrayBuffer()).equals(big)).toBe(true);
    expect(released.map((buffer) => buffer.byteLength)).toEqual([0, 0, 0, 0]);
  });

  test("a chunk that arrives in pieces opens as one", async () => {
    const sealed = sealedChunk(PDF, 0, true);
    const pieces = [sealed.slice(0, 5), sealed.slice(5, 6), sealed.slice(6)];
    const body = new ReadableStream<Uint8Array>({
      pull(controller) {
        const piece = pieces.shift();
        if (piece) controller.enqueue(piece);
        else controller.close();
      },
    });
    downloadService([new Response(body, { headers: { "Content-Type": "application/octet-stream" } })]);
    const { downloadFile } = await transfer();
    const blob = await downloadFile(attachment(), () => undefined);
    expect(new TextDecoder().decode(await blob.arrayBuffer())).toBe("%PDF-1.4 a small document");
  });

  test("another HTTP error passes through as the ApiError", async () => {
    downloadService([errorBody(403, "forbidden", "No.")]);
    const { downloadFile } = await transfer();
    await expect(downloadFile(attachment(), () => undefined)).rejects.toMatchObject({ name: "ApiError", status: 403 });
  });
});
