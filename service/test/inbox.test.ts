import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { beforeEach, test } from "node:test";
import { useService } from "./helpers.ts";
import { addToChat, deleteToken, inboxOf, messagingPeople, mls } from "./messaging-helpers.ts";

const service = useService();
const { call } = service;
const people = messagingPeople(service.url, call);

beforeEach(() => call("POST", "/test/reset"));

/** Bob's device B1 with five items: a welcome and four messages from Alice. */
async function fiveItems() {
  const a1 = await people.person("alice");
  const b1 = await people.person("bob");
  const chatId = (await a1.call("POST", "/v1/chats/direct", { userId: b1.userId })).body.id as string;
  await addToChat(a1, chatId, 0, [b1]);
  for (let i = 0; i < 4; i++) {
    await a1.call("POST", "/v1/messages/send", {
      chatId, messageId: randomUUID(), payload: mls.privateMessage(chatId, 1), deleteTokenHash: deleteToken().hash,
    });
  }
  return { a1, b1, chatId };
}

test("items are numbered per device, paged after a seq, and stay until acknowledged", async () => {
  const { a1, b1 } = await fiveItems();
  assert.deepEqual((await inboxOf(b1)).map((item) => [item.seq, item.kind]), [[1, "welcome"], [2, "app"], [3, "app"], [4, "app"], [5, "app"]]);
  assert.deepEqual((await b1.call("GET", "/v1/messages/inbox?after=1&limit=2")).body.items.map((i: { seq: number }) => i.seq), [2, 3]);
  assert.deepEqual((await inboxOf(b1, 1)).length, 4, "reading does not consume");
  assert.equal((await b1.call("POST", "/v1/messages/inbox/ack", { upTo: 3 })).status, 204);
  assert.deepEqual((await inboxOf(b1)).map((item) => item.seq), [4, 5]);
  // another device's numbering is its own
  const a2 = await people.secondDevice(a1);
  assert.deepEqual(await inboxOf(a2), []);
  for (const [query, field] of [["limit=101", "limit"], ["limit=0", "limit"], ["after=-1", "after"], ["after=x", "after"]]) {
    const answer = await b1.call("GET", `/v1/messages/inbox?${query}`);
    assert.equal(answer.status, 400, query);
    assert.match(answer.body.error.message, new RegExp(field!));
  }
  assert.equal((await b1.call("POST", "/v1/messages/inbox/ack", { upTo: "3" })).status, 400);
});

test("a session without a device of the identity has no inbox", async () => {
  const { session } = (await call("POST", "/test/accounts", { username: "carol" })).body;
  const answer = await people.request("GET", "/v1/messages/inbox", undefined, session.accessToken);
  assert.equal(answer.status, 404);
  assert.equal(answer.body.error.code, "device_not_registered");
});

test("the test control shuffles or repeats the next page once", async () => {
  const { b1 } = await fiveItems();
  await call("POST", "/test/inbox/disturb", { deviceId: b1.deviceId, shuffle: true, repeat: true });
  const disturbed = (await inboxOf(b1)).map((item) => item.seq);
  assert.equal(disturbed.length, 10);
  assert.deepEqual([...disturbed].sort((a, b) => a - b), [1, 1, 2, 2, 3, 3, 4, 4, 5, 5]);
  assert.notDeepEqual(disturbed, [...disturbed].sort((a, b) => a - b));
  assert.deepEqual((await inboxOf(b1)).map((item) => item.seq), [1, 2, 3, 4, 5]);
});
