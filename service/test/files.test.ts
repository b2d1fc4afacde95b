import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { describe, test } from "node:test";
import { useService } from "./helpers.ts";
import { messagingPeople, type Client } from "./messaging-helpers.ts";

const CHUNK = 4_194_304;
const { call, url } = useService();
const people = messagingPeople(url, call);

/** A raw request as the client: bytes out (octet-stream), bytes back. */
async function raw(client: Client, method: string, path: string, bytes?: Uint8Array, type = "application/octet-stream") {
  const headers: Record<string, string> = { Authorization: `Bearer ${client.token}` };
  if (client.persona) headers["X-Persona"] = client.persona;
  if (bytes) headers["Content-Type"] = type;
  const response = await fetch(url() + path, { method, headers, ...(bytes ? { body: bytes } : {}) });
  const length = response.headers.get("content-length");
  return { status: response.status, type: response.headers.get("content-type"), length, bytes: Buffer.from(await response.arrayBuffer()) };
}

const errorCode = (answer: { bytes: Buffer }) => JSON.parse(answer.bytes.toString("utf8")).error.code as string;

async function chatOfPair(a: Client, b: Client): Promise<string> {
  return (await a.call("POST", "/v1/chats/direct", { userId: b.userId })).body.id;
}

async function twoPeople() {
  const alice = await people.person(`a${randomBytes(4).toString("hex")}`);
  const bob = await people.person(`b${randomBytes(4).toString("hex")}`);
  return { alice, bob, chatId: await chatOfPair(alice, bob) };
}

async function upload(client: Client, chatId: string, chunks: Buffer[]): Promise<string> {
  const size = chunks.reduce((total, chunk) => total + chunk.length, 0);
  const opened = await client.call("POST", "/v1/files", { chatId, size, chunkSize: CHUNK });
  assert.equal(opened.status, 200, JSON.stringify(opened.body));
  const fileId = opened.body.fileId as string;
  for (const [index, chunk] of chunks.entries()) {
    assert.equal((await raw(client, "PUT", `/v1/files/${fileId}/chunks/${index}`, chunk)).status, 204);
  }
  assert.equal((await client.call("POST", `/v1/files/${fileId}/complete`)).status, 204);
  return fileId;
}

describe("file uploads", () => {
  test("two chunks up and down as raw bytes; a repeated PUT replaces; the store holds exactly the cipher size", async () => {
    const { alice, bob, chatId } = await twoPeople();
    const first = randomBytes(CHUNK);
    const last = randomBytes(17);
    const opened = await alice.call("POST", "/v1/files", { chatId, size: CHUNK + 17, chunkSize: CHUNK });
    const fileId = opened.body.fileId as string;
    assert.equal((await raw(alice, "PUT", `/v1/files/${fileId}/chunks/1`, randomBytes(17))).status, 204);
    assert.equal((await raw(alice, "PUT", `/v1/files/${fileId}/chunks/1`, last)).status, 204);
    assert.equal((await raw(alice, "PUT", `/v1/files/${fileId}/chunks/0`, first)).status, 204);
    assert.equal((await raw(bob, "GET", `/v1/files/${fileId}/chunks/0`)).status, 404, "not before completion");
    assert.equal((await alice.call("POST", `/v1/files/${fileId}/complete`)).status, 204);
    for (const reader of [alice, bob]) {
      const down = await raw(reader, "GET", `/v1/files/${fileId}/chunks/1`);
      assert.equal(down.status, 200);
      assert.equal(down.type, "application/octet-stream");
      assert.equal(down.length, "17", "a chunk is answered with its length");
      assert.deepEqual(down.bytes, last);
    }
    const whole = await raw(bob, "GET", `/v1/files/${fileId}/chunks/0`);
    assert.equal(whole.length, String(CHUNK));
    assert.deepEqual(whole.bytes, first);
    const stored = (await call("GET", `/test/files/${fileId}`)).body;
    assert.deepEqual(stored, { chatId, size: CHUNK + 17, complete: true, chunks: 2, storedBytes: CHUNK + 17 });
    assert.equal((await raw(alice, "PUT", `/v1/files/${fileId}/chunks/1`, last)).status, 409, "closed after completion");
  });

  test("refused openings: foreign chat, bad sizes, chunk size, quota", async () => {
    const { alice, chatId } = await twoPeople();
    const { chatId: foreign } = await twoPeople();
    const maxCipher = 268_435_456 + 16 * Math.ceil(268_435_456 / 4_194_288);
    const cases: Array<[string, unknown, number]> = [
      ["foreign chat", { chatId: foreign, size: 100, chunkSize: CHUNK }, 404],
      ["malformed chat id", { chatId: "x", size: 100, chunkSize: CHUNK }, 400],
      ["below one tag", { chatId, size: 15, chunkSize: CHUNK }, 400],
      ["above the limit", { chatId, size: maxCipher + 1, chunkSize: CHUNK }, 400],
      ["fraction", { chatId, size: 100.5, chunkSize: CHUNK }, 400],
      ["other chunk size", { chatId, size: 100, chunkSize: 1024 }, 400],
    ];
    for (const [name, body, status] of cases) assert.equal((await alice.call("POST", "/v1/files", body)).status, status, name);
    assert.equal((await alice.call("POST", "/v1/files", { chatId, size: maxCipher, chunkSize: CHUNK })).status, 200);
    await call("POST", "/test/files/quota", { userId: alice.userId, quotaBytes: maxCipher + 1000 });
    const over = await alice.call("POST", "/v1/files", { chatId, size: 1001, chunkSize: CHUNK });
    assert.equal(over.status, 413);
    assert.equal(over.body.error.code, "quota_exceeded");
  });

  test("chunks must have their exact length and an index in range; complete needs every chunk; only the uploader writes", async () => {
    const { alice, bob, chatId } = await twoPeople();
    const fileId = (await alice.call("POST", "/v1/files", { chatId, size: CHUNK + 20, chunkSize: CHUNK })).body.fileId;
    const put = (who: Client, index: string, bytes: Buffer) => raw(who, "PUT", `/v1/files/${fileId}/chunks/${index}`, bytes);
    assert.equal((await put(alice, "0", randomBytes(CHUNK - 1))).status, 400);
    assert.equal((await put(alice, "1", randomBytes(21))).status, 400);
    assert.equal((await put(alice, "1", randomBytes(19))).status, 400);
    assert.equal((await put(alice, "2", randomBytes(20))).status, 400);
    assert.equal((await put(alice, "-1", randomBytes(20))).status, 400);
    assert.equal((await put(alice, "01", randomBytes(20))).status, 400);
    assert.equal((await put(alice, "0", randomBytes(CHUNK + 1))).status, 413);
    assert.equal((await put(bob, "1", randomBytes(20))).status, 404, "another member does not write");
    const json = await raw(alice, "PUT", `/v1/files/${fileId}/chunks/1`, randomBytes(20), "application/json");
    assert.equal(json.status, 415);
    assert.equal((await put(alice, "1", randomBytes(20))).status, 204);
    const early = await alice.call("POST", `/v1/files/${fileId}/complete`);
    assert.equal(early.status, 409);
    assert.equal((await put(alice, "0", randomBytes(CHUNK))).status, 204);
    assert.equal((await bob.call("POST", `/v1/files/${fileId}/complete`)).status, 404);
    assert.equal((await alice.call("POST", `/v1/files/${fileId}/complete`)).status, 204);
  });

  test("only the chat's members read; a persona uploads into its own chat; deleted files are 404", async () => {
    const { alice, bob, chatId } = await twoPeople();
    const carol = await people.person(`c${randomBytes(4).toString("hex")}`);
    const fileId = await upload(alice, chatId, [randomBytes(40)]);
    assert.equal((await raw(carol, "GET", `/v1/files/${fileId}/chunks/0`)).status, 404);
    assert.equal((await raw(bob, "GET", `/v1/files/${fileId}/chunks/1`)).status, 400);

    const anon = await people.persona(carol, (await bob.call("GET", "/v1/accounts/me")).body.username);
    const anonChat = await chatOfPair(anon, bob);
    assert.equal((await carol.call("POST", "/v1/files", { chatId: anonChat, size: 40, chunkSize: CHUNK })).status, 404);
    const anonFile = await upload(anon, anonChat, [randomBytes(40)]);
    assert.equal((await raw(bob, "GET", `/v1/files/${anonFile}/chunks/0`)).status, 200);
    assert.equal((await raw(carol, "GET", `/v1/files/${anonFile}/chunks/0`)).status, 404, "the account itself is not the member");

    const usage = await carol.call("GET", "/v1/files/usage");
    assert.deepEqual(usage.body, { usedBytes: 40, quotaBytes: usage.body.quotaBytes, files: 1, deleteAllEnabled: true });
    assert.deepEqual((await carol.call("DELETE", "/v1/files/mine")).body, { files: 1, bytes: 40 });
    assert.equal((await raw(bob, "GET", `/v1/files/${anonFile}/chunks/0`)).status, 404);
    assert.equal((await raw(bob, "GET", `/v1/files/${fileId}/chunks/0`)).status, 200, "alice's file stays");
    assert.deepEqual((await carol.call("GET", "/v1/files/usage")).body.files, 0);
  });

  test("usage counts the account's files and the test control's extra bytes; unfinished uploads go after a day", async () => {
    const { alice, chatId } = await twoPeople();
    await upload(alice, chatId, [randomBytes(100)]);
    const open = (await alice.call("POST", "/v1/files", { chatId, size: 50, chunkSize: CHUNK })).body.fileId;
    await call("POST", "/test/files/quota", { userId: alice.userId, quotaBytes: 5000, usedBytes: 1000 });
    assert.deepEqual((await alice.call("GET", "/v1/files/usage")).body, { usedBytes: 1150, quotaBytes: 5000, files: 2, deleteAllEnabled: true });
    await call("POST", "/test/clock", { advanceSeconds: 24 * 60 * 60 });
    const later = { ...alice, token: (await call("POST", "/test/sessions", { userId: alice.userId })).body.accessToken };
    assert.deepEqual((await call("GET", "/v1/files/usage", undefined, later.token)).body.files, 1);
    assert.equal((await raw(later, "PUT", `/v1/files/${open}/chunks/0`, randomBytes(50))).status, 404);
  });
});

describe("file test controls", () => {
  test("read, swap and delete a stored chunk, and delete a file", async () => {
    const { alice, bob, chatId } = await twoPeople();
    const first = randomBytes(CHUNK);
    const fileId = await upload(alice, chatId, [first, randomBytes(30)]);
    const read = await fetch(`${url()}/test/files/${fileId}/chunks/0`);
    assert.deepEqual(Buffer.from(await read.arrayBuffer()), first);
    const swapped = randomBytes(31);
    const put = await fetch(`${url()}/test/files/${fileId}/chunks/1`, { method: "PUT", headers: { "Content-Type": "application/octet-stream" }, body: swapped });
    assert.equal(put.status, 204);
    assert.deepEqual((await raw(bob, "GET", `/v1/files/${fileId}/chunks/1`)).bytes, swapped);
    assert.equal((await call("DELETE", `/test/files/${fileId}/chunks/1`)).status, 204);
    assert.equal((await raw(bob, "GET", `/v1/files/${fileId}/chunks/1`)).status, 404);
    assert.equal((await call("DELETE", `/test/files/${fileId}`)).status, 204);
    assert.equal((await raw(bob, "GET", `/v1/files/${fileId}/chunks/0`)).status, 404);
  });
});

describe("GIFs", () => {
  test("search pages through the fixtures; media is WebP; the switch answers gifs_off", async () => {
    const { alice } = await twoPeople();
    const first = await alice.call("GET", "/v1/gifs/search?q=&offset=0");
    assert.equal(first.body.gifs.length, 4);
    assert.equal(first.body.next, 4);
    const second = await alice.call("GET", "/v1/gifs/search?q=&offset=4");
    assert.equal(second.body.next, null);
    const ids = [...first.body.gifs, ...second.body.gifs].map((gif: { id: string }) => gif.id);
    assert.equal(new Set(ids).size, ids.length);
    const cats = await alice.call("GET", "/v1/gifs/search?q=Cat");
    assert.deepEqual(cats.body.gifs.map((gif: { id: string }) => gif.id), ["cat-sleep", "cat-wave", "party-cat"]);
    assert.deepEqual(cats.body.gifs[1], { id: "cat-wave", width: 120, height: 90 });
    assert.deepEqual((await alice.call("GET", "/v1/gifs/search?q=zebra")).body, { gifs: [], next: null });
    assert.equal((await alice.call("GET", "/v1/gifs/search?offset=x")).status, 400);
    for (const size of ["preview", "full"]) {
      const media = await raw(alice, "GET", `/v1/gifs/media/cat-wave/${size}`);
      assert.equal(media.type, "image/webp");
      assert.equal(media.bytes.toString("latin1", 8, 12), "WEBP");
    }
    assert.equal((await raw(alice, "GET", "/v1/gifs/media/cat-wave/huge")).status, 404);
    assert.equal((await raw(alice, "GET", "/v1/gifs/media/..%2Fx/full")).status, 404);
    assert.equal((await call("GET", "/v1/gifs/search")).status, 401);
    await call("POST", "/test/gifs", { enabled: false });
    const off = await alice.call("GET", "/v1/gifs/search?q=");
    assert.equal(off.body.error.code, "gifs_off");
    assert.equal(errorCode(await raw(alice, "GET", "/v1/gifs/media/cat-wave/full")), "gifs_off");
    await call("POST", "/test/gifs", { enabled: true });
    assert.equal((await alice.call("GET", "/v1/gifs/search")).status, 200);
  });
});
