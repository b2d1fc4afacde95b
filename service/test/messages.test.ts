import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { beforeEach, describe, test } from "node:test";
import { useService } from "./helpers.ts";
import { addToChat, b64, deleteToken, inboxOf, messagingPeople, mls, type Client } from "./messaging-helpers.ts";

const service = useService();
const { call } = service;
const people = messagingPeople(service.url, call);

beforeEach(() => call("POST", "/test/reset"));

/** A1 and B1 in a chat at epoch 1 (A1 added B1); A2 is Alice's second device, not yet in it. */
async function chatAtEpochOne() {
  const a1 = await people.person("alice");
  const a2 = await people.secondDevice(a1);
  const b1 = await people.person("bob");
  const chatId = (await a1.call("POST", "/v1/chats/direct", { userId: b1.userId })).body.id as string;
  await addToChat(a1, chatId, 0, [b1]);
  await b1.call("POST", "/v1/messages/inbox/ack", { upTo: 1 });
  return { a1, a2, b1, chatId };
}

function send(by: Client, chatId: string, fields: Record<string, unknown> = {}) {
  const { token, hash } = deleteToken();
  const body = { chatId, messageId: randomUUID(), payload: mls.privateMessage(chatId, 1), deleteTokenHash: hash, ...fields };
  return { body, token, answer: by.call("POST", "/v1/messages/send", body) };
}

const stored = async (chatId: string, messageId: string) => (await call("GET", `/test/messages/${chatId}/${messageId}`)).body;

describe("sending", () => {
  test("a message reaches the chat's other listed devices once, with its metadata stored", async () => {
    const { a1, b1, chatId } = await chatAtEpochOne();
    const fileId = randomUUID();
    const { body, answer } = send(a1, chatId, { quiet: true, fileIds: [fileId] });
    assert.equal((await answer).status, 200);
    const items = await inboxOf(b1, 1);
    assert.deepEqual(items, [{ seq: 2, kind: "app", chatId, messageId: body.messageId, payload: body.payload }]);
    assert.deepEqual(await inboxOf(a1), []);
    const record = await stored(chatId, body.messageId);
    assert.equal(record.senderId, a1.userId);
    assert.equal(record.deviceId, a1.deviceId);
    assert.equal(record.quiet, true);
    assert.deepEqual(record.fileIds, [fileId]);
    assert.equal(record.deleteTokenHash, body.deleteTokenHash);
    assert.equal(record.payload, body.payload);

    // the same message again from the same device: 200, not delivered twice (even re-encrypted)
    const again = await a1.call("POST", "/v1/messages/send", { ...body, payload: mls.privateMessage(chatId, 1) });
    assert.equal(again.status, 200);
    assert.equal((await inboxOf(b1, 1)).length, 1);
    // the same id with another token hash, or from another device: 409 duplicate_message
    const { hash } = deleteToken();
    for (const [by, fields] of [[a1, { deleteTokenHash: hash }], [b1, {}]] as const) {
      const answer = await by.call("POST", "/v1/messages/send", { ...body, ...fields });
      assert.equal(answer.status, 409);
      assert.equal(answer.body.error.code, "duplicate_message");
    }
  });

  test("refused sends deliver nothing", async () => {
    const { a1, a2, b1, chatId } = await chatAtEpochOne();
    const cases: Array<{ name: string; by: Client; fields: Record<string, unknown>; status: number; code: string; field?: string }> = [
      { name: "an unlisted device", by: a2, fields: {}, status: 403, code: "not_in_chat" },
      { name: "a past epoch", by: a1, fields: { payload: mls.privateMessage(chatId, 0) }, status: 409, code: "epoch_conflict" },
      { name: "a commit", by: a1, fields: { payload: mls.commit(chatId, 1) }, status: 400, code: "bad_payload" },
      { name: "a plaintext message", by: a1, fields: { payload: mls.publicMessage(chatId, 1, "member", "application") }, status: 400, code: "bad_payload" },
      { name: "a bad message id", by: a1, fields: { messageId: "ABC" }, status: 400, code: "bad_request", field: "messageId" },
      { name: "a short token hash", by: a1, fields: { deleteTokenHash: b64(Buffer.alloc(16, 1)) }, status: 400, code: "bad_request", field: "deleteTokenHash" },
      { name: "eleven files", by: a1, fields: { fileIds: Array.from({ length: 11 }, () => randomUUID()) }, status: 400, code: "bad_request", field: "fileIds" },
      { name: "quiet not a flag", by: a1, fields: { quiet: "yes" }, status: 400, code: "bad_request", field: "quiet" },
      { name: "an unknown chat", by: a1, fields: { chatId: randomUUID() }, status: 404, code: "not_found" },
    ];
    for (const c of cases) {
      const answer = await send(c.by, chatId, c.fields).answer;
      assert.equal(answer.status, c.status, c.name);
      assert.equal(answer.body.error.code, c.code, c.name);
      if (c.field) assert.match(answer.body.error.message, new RegExp(c.field), c.name);
    }
    assert.deepEqual(await inboxOf(b1, 1), []);
  });

  test("a message brings a hidden chat back, except for a member who declined the sender", async () => {
    const { a1, b1, chatId } = await chatAtEpochOne();
    await a1.call("PUT", `/v1/chats/${chatId}/prefs`, { hidden: true });
    await b1.call("PUT", `/v1/chats/${chatId}/prefs`, { hidden: true });
    const [request] = (await b1.call("GET", "/v1/contacts/requests")).body.incoming;
    await b1.call("POST", `/v1/contacts/requests/${request.id}/decline`);
    await send(a1, chatId).answer;
    assert.equal((await a1.call("GET", "/v1/chats")).body.chats.length, 1);
    assert.equal((await b1.call("GET", "/v1/chats")).body.chats.length, 0);
  });
});

describe("revoking", () => {
  test("the delete token removes the message from every archive, undelivered inboxes and later uploads", async () => {
    const { a1, a2, b1, chatId } = await chatAtEpochOne();
    const { body, token, answer } = send(a1, chatId);
    await answer;
    const entry = { chatId, messageId: body.messageId, blob: b64(Buffer.from("sealed")) };
    await a1.call("POST", "/v1/archive", { entries: [entry] });

    const wrong = await b1.call("POST", "/v1/messages/revoke", { chatId, messageId: body.messageId, deleteToken: deleteToken().token });
    assert.equal(wrong.status, 403);
    assert.equal(wrong.body.error.code, "bad_delete_token");
    assert.equal((await stored(chatId, body.messageId)).revoked, false);

    assert.equal((await a2.call("POST", "/v1/messages/revoke", { chatId, messageId: body.messageId, deleteToken: token })).status, 204);
    assert.deepEqual((await inboxOf(b1, 1)).map((item) => [item.kind, item.messageId]), [["revoke", body.messageId]]);
    assert.deepEqual((await inboxOf(a1)).map((item) => item.kind), ["revoke"]);
    const record = await stored(chatId, body.messageId);
    assert.equal(record.revoked, true);
    assert.equal(record.payload, null);
    assert.deepEqual((await a1.call("GET", `/v1/archive?chatId=${chatId}`)).body.entries, []);
    const upload = await b1.call("POST", "/v1/archive", { entries: [entry] });
    assert.deepEqual(upload.body, { skipped: [body.messageId] });
    assert.deepEqual((await b1.call("GET", `/v1/archive?chatId=${chatId}`)).body.entries, []);

    // a second revoke changes nothing; an unknown message is 404
    assert.equal((await a1.call("POST", "/v1/messages/revoke", { chatId, messageId: body.messageId, deleteToken: token })).status, 204);
    assert.equal((await inboxOf(b1, 1)).length, 1);
    const unknown = await a1.call("POST", "/v1/messages/revoke", { chatId, messageId: randomUUID(), deleteToken: token });
    assert.equal(unknown.status, 404);
  });
});

describe("clearing", () => {
  test("clear for me empties my archive and tells my other devices; for everyone both, and only direct chats", async () => {
    const { a1, a2, b1, chatId } = await chatAtEpochOne();
    await addToChat(a1, chatId, 1, [a2]);
    const entry = (messageId: string) => ({ chatId, messageId, blob: b64(Buffer.from(messageId)) });
    for (const device of [a1, b1]) await device.call("POST", "/v1/archive", { entries: [entry(randomUUID())] });
    const a2Seq = (await inboxOf(a2)).at(-1)!.seq;
    const b1Seq = (await inboxOf(b1)).at(-1)!.seq;

    assert.equal((await a1.call("POST", "/v1/messages/clear", { chatId, forEveryone: false })).status, 204);
    assert.deepEqual((await inboxOf(a2, a2Seq)).map((item) => item.kind), ["clear"]);
    assert.deepEqual(await inboxOf(b1, b1Seq), []);
    assert.equal((await a1.call("GET", `/v1/archive?chatId=${chatId}`)).body.entries.length, 0);
    assert.equal((await b1.call("GET", `/v1/archive?chatId=${chatId}`)).body.entries.length, 1);

    assert.equal((await a1.call("POST", "/v1/messages/clear", { chatId, forEveryone: true, removeChat: true })).status, 204);
    assert.deepEqual((await inboxOf(b1, b1Seq)).map((item) => item.kind), ["clear"]);
    assert.equal((await b1.call("GET", `/v1/archive?chatId=${chatId}`)).body.entries.length, 0);
    assert.deepEqual((await a1.call("GET", "/v1/chats")).body.chats, []);
    assert.equal((await b1.call("GET", "/v1/chats")).body.chats.length, 1);

    const saved = (await a1.call("POST", "/v1/chats/self")).body.id;
    const refused = await a1.call("POST", "/v1/messages/clear", { chatId: saved, forEveryone: true });
    assert.equal(refused.status, 400);
    assert.match(refused.body.error.message, /forEveryone/);
  });
});
