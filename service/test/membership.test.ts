import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { useService } from "./helpers.ts";
import { addToChat, deleteToken, inboxOf, messagingPeople, mls, type Client } from "./messaging-helpers.ts";

const service = useService();
const { call } = service;
const people = messagingPeople(service.url, call);

beforeEach(() => call("POST", "/test/reset"));

/** Alice (A1, A2) opens a chat with Bob (B1, B2); the chat lists A1 alone at epoch 0. */
async function aliceAndBob() {
  const a1 = await people.person("alice");
  const a2 = await people.secondDevice(a1);
  const b1 = await people.person("bob");
  const b2 = await people.secondDevice(b1);
  const chat = (await a1.call("POST", "/v1/chats/direct", { userId: b1.userId })).body;
  return { a1, a2, b1, b2, chatId: chat.id as string };
}

const commit = (by: Client, chatId: string, epoch: number, fields: Record<string, unknown> = {}) =>
  by.call("POST", "/v1/messages/commit", { chatId, epoch, payload: mls.commit(chatId, epoch), ...fields });

const adding = (devices: Client[]) => ({
  addDevices: devices.map((device) => device.deviceId),
  welcomes: devices.map((device) => ({ deviceId: device.deviceId, payload: mls.welcome() })),
});

const chatState = async (chatId: string) => (await call("GET", `/test/chats/${chatId}`)).body;

describe("commits", () => {
  test("a commit adding devices lists them, moves the epoch, and sends each its welcome; the committer gets nothing", async () => {
    const { a1, a2, b1, b2, chatId } = await aliceAndBob();
    const answer = await addToChat(a1, chatId, 0, [b1, b2, a2]);
    assert.equal(answer.status, 200);
    assert.deepEqual(answer.body, { epoch: 1 });
    const chat = (await b1.call("GET", `/v1/chats/${chatId}`)).body;
    assert.equal(chat.epoch, 1);
    assert.deepEqual(chat.devices.map((d: { deviceId: string }) => d.deviceId), [a1.deviceId, b1.deviceId, b2.deviceId, a2.deviceId]);
    for (const device of [b1, b2, a2]) {
      assert.deepEqual((await inboxOf(device)).map((item) => [item.seq, item.kind, item.chatId]), [[1, "welcome", chatId]]);
    }
    assert.deepEqual(await inboxOf(a1), []);

    // the next commit goes to every other listed device, welcomes only to the added ones
    const payload = mls.commit(chatId, 1);
    assert.equal((await b2.call("POST", "/v1/messages/commit", { chatId, epoch: 1, payload })).status, 200);
    for (const device of [a1, b1, a2]) {
      const last = (await inboxOf(device)).at(-1)!;
      assert.deepEqual([last.kind, last.payload], ["commit", payload]);
    }
    assert.deepEqual((await inboxOf(b2)).map((item) => item.kind), ["welcome"]);
    assert.deepEqual((await inboxOf(a1)).map((item) => item.seq), [1]);
    assert.deepEqual((await inboxOf(b1)).map((item) => item.seq), [1, 2]);
  });

  test("a commit at another epoch, in the payload or the body, or while an application message waits: 409 epoch_conflict", async () => {
    const { a1, b1, chatId } = await aliceAndBob();
    await addToChat(a1, chatId, 0, [b1]);
    const cases = {
      "a past epoch in the body and payload": { epoch: 0, payload: mls.commit(chatId, 0) },
      "a future epoch": { epoch: 2, payload: mls.commit(chatId, 2) },
      "the body's epoch current, the payload's not": { epoch: 1, payload: mls.commit(chatId, 0) },
      "the payload's epoch current, the body's not": { epoch: 0, payload: mls.commit(chatId, 1) },
    };
    for (const [name, fields] of Object.entries(cases)) {
      const answer = await b1.call("POST", "/v1/messages/commit", { chatId, ...fields });
      assert.equal(answer.status, 409, name);
      assert.equal(answer.body.error.code, "epoch_conflict", name);
    }
    // a text from A1 waits in B1's inbox: B1 may not commit until it has acknowledged it
    const { hash } = deleteToken();
    const sent = await a1.call("POST", "/v1/messages/send", {
      chatId, messageId: "11111111-1111-4111-8111-111111111111", payload: mls.privateMessage(chatId, 1), deleteTokenHash: hash,
    });
    assert.equal(sent.status, 200);
    const blocked = await commit(b1, chatId, 1);
    assert.equal(blocked.status, 409);
    assert.equal(blocked.body.error.code, "epoch_conflict");
    const items = await inboxOf(b1);
    await b1.call("POST", "/v1/messages/inbox/ack", { upTo: items.at(-1)!.seq });
    assert.equal((await commit(b1, chatId, 1)).status, 200);
    assert.equal((await chatState(chatId)).epoch, 2);
  });

  test("refusals leave the chat as it was: nothing listed, no epoch moved, no item queued", async () => {
    const { a1, a2, b1, chatId } = await aliceAndBob();
    const outsider = await people.person("eve");
    const otherChat = (await a1.call("POST", "/v1/chats/self")).body.id;
    const cases: Array<{ name: string; by: Client; body: Record<string, unknown>; status: number; code: string; message?: RegExp }> = [
      { name: "an unlisted committer", by: a2, body: { chatId, epoch: 0, payload: mls.commit(chatId, 0) }, status: 403, code: "not_in_chat" },
      { name: "an outsider", by: outsider, body: { chatId, epoch: 0, payload: mls.commit(chatId, 0) }, status: 404, code: "not_found" },
      { name: "another group's commit", by: a1, body: { chatId, epoch: 0, payload: mls.commit(otherChat, 0) }, status: 400, code: "bad_payload" },
      { name: "an application message", by: a1, body: { chatId, epoch: 0, payload: mls.privateMessage(chatId, 0) }, status: 400, code: "bad_payload" },
      { name: "an external commit", by: a1, body: { chatId, epoch: 0, payload: mls.externalCommit(chatId, 0) }, status: 400, code: "bad_payload" },
      { name: "not MLS", by: a1, body: { chatId, epoch: 0, payload: "AAAA" }, status: 400, code: "bad_payload" },
      { name: "bad base64url", by: a1, body: { chatId, epoch: 0, payload: "a+b/" }, status: 400, code: "bad_request", message: /payload/ },
      { name: "no epoch", by: a1, body: { chatId, payload: mls.commit(chatId, 0) }, status: 400, code: "bad_request", message: /epoch/ },
      { name: "a malformed chat id", by: a1, body: { chatId: "x", epoch: 0, payload: mls.commit(chatId, 0) }, status: 400, code: "bad_request", message: /chatId/ },
      {
        name: "an outsider's device added",
        by: a1,
        body: { chatId, epoch: 0, payload: mls.commit(chatId, 0), ...adding([outsider]) },
        status: 400,
        code: "bad_request",
        message: /addDevices/,
      },
      {
        name: "an unknown device added",
        by: a1,
        body: { chatId, epoch: 0, payload: mls.commit(chatId, 0), addDevices: ["nope"], welcomes: [{ deviceId: "nope", payload: mls.welcome() }] },
        status: 400,
        code: "bad_request",
      },
      {
        name: "a listed device added again",
        by: a1,
        body: { chatId, epoch: 0, payload: mls.commit(chatId, 0), ...adding([a1]) },
        status: 400,
        code: "bad_request",
      },
      {
        name: "an added device without a welcome",
        by: a1,
        body: { chatId, epoch: 0, payload: mls.commit(chatId, 0), addDevices: [b1.deviceId] },
        status: 400,
        code: "bad_request",
        message: /welcomes/,
      },
      {
        name: "a welcome that is not one",
        by: a1,
        body: { chatId, epoch: 0, payload: mls.commit(chatId, 0), addDevices: [b1.deviceId], welcomes: [{ deviceId: b1.deviceId, payload: mls.commit(chatId, 0) }] },
        status: 400,
        code: "bad_payload",
      },
    ];
    for (const c of cases) {
      const answer = await c.by.call("POST", "/v1/messages/commit", c.body);
      assert.equal(answer.status, c.status, c.name);
      assert.equal(answer.body.error.code, c.code, c.name);
      if (c.message) assert.match(answer.body.error.message, c.message, c.name);
    }
    const state = await chatState(chatId);
    assert.equal(state.epoch, 0);
    assert.deepEqual(state.devices, [a1.deviceId]);
    for (const device of [a2, b1]) assert.deepEqual(await inboxOf(device), []);
  });
});

describe("joins and group info", () => {
  test("group info is served only for the current epoch and only taken from a listed device at it", async () => {
    const { a1, a2, b1, chatId } = await aliceAndBob();
    const info = mls.groupInfo(chatId, 0);
    const missing = await b1.call("GET", `/v1/messages/group-info?chatId=${chatId}`);
    assert.equal(missing.status, 404);
    assert.equal(missing.body.error.code, "no_join_info");

    const refusals: Array<[Client, Record<string, unknown>, number, string]> = [
      [a2, { chatId, epoch: 0, groupInfo: info }, 403, "not_in_chat"],
      [a1, { chatId, epoch: 1, groupInfo: mls.groupInfo(chatId, 1) }, 409, "epoch_conflict"],
      [a1, { chatId, epoch: 0, groupInfo: mls.groupInfo(chatId, 1) }, 409, "epoch_conflict"],
      [a1, { chatId, epoch: 0, groupInfo: mls.commit(chatId, 0) }, 400, "bad_payload"],
      [a1, { chatId, epoch: 0, groupInfo: mls.groupInfo("0f8fad5b-d9cb-469f-a165-70867728950e", 0) }, 400, "bad_payload"],
    ];
    for (const [by, body, status, code] of refusals) {
      const answer = await by.call("POST", "/v1/messages/group-info", body);
      assert.equal(answer.status, status, JSON.stringify(body));
      assert.equal(answer.body.error.code, code);
    }
    assert.equal((await a1.call("POST", "/v1/messages/group-info", { chatId, epoch: 0, groupInfo: info })).status, 204);
    assert.equal((await b1.call("GET", `/v1/chats/${chatId}`)).body.joinInfo, true);
    assert.deepEqual((await b1.call("GET", `/v1/messages/group-info?chatId=${chatId}`)).body, { groupInfo: info, epoch: 0 });

    await addToChat(a1, chatId, 0, [b1]);
    assert.equal((await b1.call("GET", `/v1/chats/${chatId}`)).body.joinInfo, false);
    assert.equal((await b1.call("GET", `/v1/messages/group-info?chatId=${chatId}`)).body.error.code, "no_join_info");
  });

  test("a join lists the joiner and reaches the other listed devices as a commit item; a stale one is refused", async () => {
    const { a1, a2, b1, chatId } = await aliceAndBob();
    await addToChat(a1, chatId, 0, [b1]);
    const joined = await a2.call("POST", "/v1/messages/join", { chatId, epoch: 1, payload: mls.externalCommit(chatId, 1) });
    assert.equal(joined.status, 200);
    assert.deepEqual(joined.body, { epoch: 2 });
    assert.deepEqual((await chatState(chatId)).devices, [a1.deviceId, b1.deviceId, a2.deviceId]);
    assert.deepEqual((await inboxOf(a1)).map((item) => item.kind), ["commit"]);
    assert.deepEqual((await inboxOf(b1)).map((item) => item.kind), ["welcome", "commit"]);
    assert.deepEqual(await inboxOf(a2), []);

    const cases: Array<[Record<string, unknown>, number, string]> = [
      [{ chatId, epoch: 1, payload: mls.externalCommit(chatId, 1) }, 409, "epoch_conflict"],
      [{ chatId, epoch: 2, payload: mls.externalCommit(chatId, 1) }, 409, "epoch_conflict"],
      [{ chatId, epoch: 2, payload: mls.commit(chatId, 2) }, 400, "bad_payload"],
    ];
    for (const [body, status, code] of cases) {
      const answer = await b1.call("POST", "/v1/messages/join", body);
      assert.equal(answer.status, status, JSON.stringify(body));
      assert.equal(answer.body.error.code, code);
    }
    // a listed device may join again (it lost its group state); it stays listed once
    assert.equal((await b1.call("POST", "/v1/messages/join", { chatId, epoch: 2, payload: mls.externalCommit(chatId, 2) })).status, 200);
    assert.deepEqual((await chatState(chatId)).devices, [a1.deviceId, b1.deviceId, a2.deviceId]);
  });
});

describe("devices leaving and founding anew", () => {
  test("a deregistered device leaves every chat and gets nothing more; devices/me answers 404", async () => {
    const { a1, b1, b2, chatId } = await aliceAndBob();
    await addToChat(a1, chatId, 0, [b1, b2]);
    assert.equal((await call("POST", "/test/devices/deregister", { deviceId: b2.deviceId })).status, 204);
    const me = await b2.call("GET", "/v1/devices/me");
    assert.equal(me.status, 404);
    assert.equal(me.body.error.code, "device_not_registered");
    const devicesOf = (await a1.call("GET", `/v1/devices/of/${b1.userId}`)).body.devices;
    assert.deepEqual(devicesOf.map((d: { deviceId: string }) => d.deviceId), [b1.deviceId]);
    assert.deepEqual((await a1.call("GET", `/v1/chats/${chatId}`)).body.devices.map((d: { deviceId: string }) => d.deviceId), [a1.deviceId, b1.deviceId]);
    assert.equal((await commit(a1, chatId, 1)).status, 200);
    assert.deepEqual((await inboxOf(b1)).map((item) => item.kind), ["welcome", "commit"]);
    assert.equal((await call("POST", "/test/devices/deregister", { deviceId: b2.deviceId })).status, 404);
  });

  test("refound only with no device listed: the chat is back at epoch 0 with the caller's device alone", async () => {
    const { a1, b1, chatId } = await aliceAndBob();
    await addToChat(a1, chatId, 0, [b1]);
    const busy = await b1.call("POST", `/v1/chats/${chatId}/refound`);
    assert.equal(busy.status, 409);
    assert.equal(busy.body.error.code, "group_exists");
    for (const device of [a1, b1]) await call("POST", "/test/devices/deregister", { deviceId: device.deviceId });
    const b3 = await people.secondDevice(b1);
    const refounded = await b3.call("POST", `/v1/chats/${chatId}/refound`);
    assert.equal(refounded.status, 200);
    assert.equal(refounded.body.epoch, 0);
    assert.deepEqual(refounded.body.devices, [{ deviceId: b3.deviceId, userId: b1.userId }]);
    assert.equal(refounded.body.joinInfo, false);
  });
});

test("key-package controls: take a user's raw package, or hand out a given one next for a device", async () => {
  const { a1, b1, b2 } = await aliceAndBob();
  const packages = ["one", "two"].map((tag) => Buffer.from(tag).toString("base64url"));
  await b1.call("POST", "/v1/devices/key-packages", { keyPackages: packages });
  assert.deepEqual((await call("POST", "/test/key-packages/take", { userId: b1.userId })).body, { deviceId: b1.deviceId, keyPackage: packages[0] });
  assert.equal((await b1.call("GET", "/v1/devices/key-packages/count")).body.remaining, 1);

  const foreign = Buffer.from("someone else's").toString("base64url");
  assert.equal((await call("POST", "/test/key-packages/next", { deviceId: b2.deviceId, keyPackage: foreign })).status, 204);
  const claimed = (await a1.call("POST", "/v1/devices/claim", { userId: b1.userId })).body.devices;
  assert.deepEqual(claimed, [{ deviceId: b1.deviceId, keyPackage: packages[1] }, { deviceId: b2.deviceId, keyPackage: foreign }]);
  assert.equal((await call("POST", "/test/key-packages/take", { userId: b1.userId })).status, 404);
});
