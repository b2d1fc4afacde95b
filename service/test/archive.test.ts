import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { beforeEach, test } from "node:test";
import { useService } from "./helpers.ts";
import { b64, messagingPeople, type Client } from "./messaging-helpers.ts";

const service = useService();
const { call } = service;
const people = messagingPeople(service.url, call);

beforeEach(() => call("POST", "/test/reset"));

const entry = (chatId: string, messageId: string = randomUUID(), blob: string = messageId) => ({ chatId, messageId, blob: b64(Buffer.from(blob)) });

async function pages(client: Client, chatId: string, limit: number) {
  const seen: string[][] = [];
  let cursor: string | null = null;
  do {
    const query: string = `/v1/archive?chatId=${chatId}&limit=${limit}${cursor ? `&before=${cursor}` : ""}`;
    const page = (await client.call("GET", query)).body;
    seen.push(page.entries.map((e: { messageId: string }) => e.messageId));
    cursor = page.nextCursor;
  } while (cursor);
  return seen;
}

test("entries come back newest first behind an opaque cursor, one per message, the first upload kept", async () => {
  const alice = await people.person("alice");
  const chatId = (await alice.call("POST", "/v1/chats/self")).body.id;
  const ids = Array.from({ length: 250 }, () => randomUUID());
  for (let at = 0; at < ids.length; at += 100) {
    const answer = await alice.call("POST", "/v1/archive", { entries: ids.slice(at, at + 100).map((id) => entry(chatId, id)) });
    assert.deepEqual(answer.body, { skipped: [] });
  }
  const newestFirst = [...ids].reverse();
  const seen = await pages(alice, chatId, 100);
  assert.deepEqual(seen.map((page) => page.length), [100, 100, 50]);
  assert.deepEqual(seen.flat(), newestFirst);
  assert.equal((await alice.call("GET", `/v1/archive?chatId=${chatId}`)).body.entries.length, 50);

  const first = ids[0]!;
  const again = await alice.call("POST", "/v1/archive", { entries: [entry(chatId, first, "changed")] });
  assert.deepEqual(again.body, { skipped: [first] });
  const page = await alice.call("GET", `/v1/archive?chatId=${chatId}&before=${"x".repeat(8)}`);
  assert.equal(page.status, 400);
  assert.match(page.body.error.message, /before/);
  const last = (await pages(alice, chatId, 100)).at(-1)!;
  assert.equal(last.at(-1), first);
});

test("each identity has its own archive; deleting removes only the caller's entries", async () => {
  const alice = await people.person("alice");
  const bob = await people.person("bob");
  const chatId = (await alice.call("POST", "/v1/chats/direct", { userId: bob.userId })).body.id;
  const shared = entry(chatId);
  await alice.call("POST", "/v1/archive", { entries: [shared] });
  await bob.call("POST", "/v1/archive", { entries: [shared] });
  assert.equal((await alice.call("POST", "/v1/archive/delete", { chatId, messageIds: [shared.messageId] })).status, 204);
  assert.deepEqual((await alice.call("GET", `/v1/archive?chatId=${chatId}`)).body, { entries: [], nextCursor: null });
  assert.equal((await bob.call("GET", `/v1/archive?chatId=${chatId}`)).body.entries.length, 1);
});

test("bad uploads store nothing", async () => {
  const alice = await people.person("alice");
  const eve = await people.person("eve");
  const chatId = (await alice.call("POST", "/v1/chats/self")).body.id;
  const foreign = (await eve.call("POST", "/v1/chats/self")).body.id;
  const cases: Array<[string, unknown, number, RegExp]> = [
    ["101 entries", { entries: Array.from({ length: 101 }, () => entry(chatId)) }, 400, /entries/],
    ["a foreign chat among them", { entries: [entry(chatId), entry(foreign)] }, 404, /./],
    ["a bad message id", { entries: [{ ...entry(chatId), messageId: "1" }] }, 400, /messageId/],
    ["an empty blob", { entries: [{ ...entry(chatId), blob: "" }] }, 400, /blob/],
    ["no list", { entries: "x" }, 400, /entries/],
  ];
  for (const [name, body, status, message] of cases) {
    const answer = await alice.call("POST", "/v1/archive", body);
    assert.equal(answer.status, status, name);
    assert.match(answer.body.error.message, message, name);
  }
  assert.deepEqual((await alice.call("GET", `/v1/archive?chatId=${chatId}`)).body.entries, []);
  assert.equal((await alice.call("GET", `/v1/archive?chatId=${foreign}`)).status, 404);
});
