import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { beforeEach, describe, test } from "node:test";
import { useService } from "./helpers.ts";
import { addToChat, deleteToken, messagingPeople, mls, type Client } from "./messaging-helpers.ts";

const service = useService();
const { call } = service;
const people = messagingPeople(service.url, call);

beforeEach(() => call("POST", "/test/reset"));

/** Alice and Bob in a direct chat at epoch 1. */
async function aliceAndBob() {
  const alice = await people.person("alice");
  const bob = await people.person("bob");
  const chatId = (await alice.call("POST", "/v1/chats/direct", { userId: bob.userId })).body.id as string;
  await addToChat(alice, chatId, 0, [bob]);
  return { alice, bob, chatId };
}

const send = (by: Client, chatId: string) =>
  by.call("POST", "/v1/messages/send", {
    chatId,
    messageId: randomUUID(),
    payload: mls.privateMessage(chatId, 1),
    deleteTokenHash: deleteToken().hash,
  });

const blocks = async () => (await call("GET", "/test/blocks")).body.blocks;
const reports = async () => (await call("GET", "/test/reports")).body.reports;

describe("user facts", () => {
  test("the month of joining, set by the test control, and a user name change within 30 days", async () => {
    const alice = await people.person("alice");
    const bob = await people.person("bob");
    const facts = async () => {
      // a fresh session each time: the access token does not outlast the clock's jump
      const { accessToken } = (await call("POST", "/test/sessions", { userId: alice.userId })).body;
      const { memberSince, usernameChangedRecently } = (await call("GET", `/v1/users/${bob.userId}`, undefined, accessToken)).body;
      return { memberSince, usernameChangedRecently };
    };
    const thisMonth = new Date().toISOString().slice(0, 7);
    assert.deepEqual(await facts(), { memberSince: thisMonth, usernameChangedRecently: false });

    assert.equal((await call("POST", "/test/join-month", { userId: bob.userId, month: "2023-04" })).status, 204);
    assert.equal((await bob.call("PUT", "/v1/accounts/me/username", { username: "bobby" })).status, 200);
    assert.deepEqual(await facts(), { memberSince: "2023-04", usernameChangedRecently: true });
    await call("POST", "/test/clock", { advanceSeconds: 31 * 24 * 3600 });
    assert.deepEqual(await facts(), { memberSince: "2023-04", usernameChangedRecently: false });

    for (const month of ["2023-13", "2023-4", "april", ""]) {
      assert.equal((await call("POST", "/test/join-month", { userId: bob.userId, month })).status, 400, month);
    }
  });

  test("an anonymous profile has no month of joining", async () => {
    const alice = await people.person("alice");
    const bob = await people.person("bob");
    const persona = await people.persona(alice, "bob");
    const user = (await bob.call("GET", `/v1/users/${persona.userId}`)).body;
    assert.deepEqual([user.memberSince, user.usernameChangedRecently], [null, false]);
  });
});

describe("blocking", () => {
  test("the blocked user's messages and reads of the blocker's profile are refused; the blocker still sends", async () => {
    const { alice, bob, chatId } = await aliceAndBob();
    assert.equal((await send(bob, chatId)).status, 200);
    assert.equal((await alice.call("PUT", `/v1/blocks/${bob.userId}`)).status, 204);
    assert.equal((await alice.call("PUT", `/v1/blocks/${bob.userId}`)).status, 204, "blocking again is fine");
    assert.deepEqual(await blocks(), [{ blockerId: alice.userId, blockedId: bob.userId }]);

    for (const answer of [
      await send(bob, chatId),
      await bob.call("GET", `/v1/profiles/${alice.userId}`),
      await bob.call("GET", `/v1/users/${alice.userId}`),
    ]) {
      assert.equal(answer.status, 403);
      assert.equal(answer.body.error.code, "blocked");
    }
    assert.equal((await send(alice, chatId)).status, 200);
    assert.equal((await alice.call("GET", `/v1/profiles/${bob.userId}`)).status, 200);

    assert.equal((await alice.call("DELETE", `/v1/blocks/${bob.userId}`)).status, 204);
    assert.equal((await send(bob, chatId)).status, 200);
  });

  test("unknown users and oneself cannot be blocked", async () => {
    const alice = await people.person("alice");
    assert.equal((await alice.call("PUT", `/v1/blocks/${randomUUID()}`)).status, 404);
    assert.equal((await alice.call("PUT", `/v1/blocks/${alice.userId}`)).status, 400);
    assert.deepEqual(await blocks(), []);
  });
});

describe("reports", () => {
  test("a report of a user and one of an emoji pack are recorded; `block` also blocks", async () => {
    const { alice, bob, chatId } = await aliceAndBob();
    const first = await alice.call("POST", "/v1/reports", { userId: bob.userId, reason: "abuse", packId: "pack-1" });
    assert.equal(first.status, 204);
    assert.deepEqual(await blocks(), []);
    assert.equal((await send(bob, chatId)).status, 200);

    const second = await alice.call("POST", "/v1/reports", { userId: bob.userId, reason: "spam", block: true, message: "Sells things." });
    assert.equal(second.status, 204);
    const recorded = (await reports()).map(({ id: _id, createdAt: _at, ...fields }: Record<string, unknown>) => fields);
    assert.deepEqual(recorded, [
      { reporterId: alice.userId, userId: bob.userId, reason: "abuse", block: false, packId: "pack-1" },
      { reporterId: alice.userId, userId: bob.userId, reason: "spam", block: true, message: "Sells things." },
    ]);
    assert.deepEqual(await blocks(), [{ blockerId: alice.userId, blockedId: bob.userId }]);
    assert.equal((await send(bob, chatId)).status, 403);
  });

  test("bad reports are refused and nothing is recorded", async () => {
    const alice = await people.person("alice");
    const bob = await people.person("bob");
    const cases: Array<[Record<string, unknown>, number]> = [
      [{ userId: bob.userId }, 400],
      [{ userId: bob.userId, reason: "rude" }, 400],
      [{ userId: bob.userId, reason: "spam", message: "x".repeat(501) }, 400],
      [{ userId: bob.userId, reason: "spam", message: "" }, 400],
      [{ userId: bob.userId, reason: "spam", block: "yes" }, 400],
      [{ userId: alice.userId, reason: "spam" }, 400],
      [{ userId: randomUUID(), reason: "spam" }, 404],
    ];
    for (const [body, status] of cases) assert.equal((await alice.call("POST", "/v1/reports", body)).status, status, JSON.stringify(body));
    assert.deepEqual(await reports(), []);
    assert.deepEqual(await blocks(), []);
  });
});

describe("another device of a user", () => {
  test("is listed among the user's devices with its signature key", async () => {
    const alice = await people.person("alice");
    const bob = await people.person("bob");
    const added = (await call("POST", "/test/devices", { userId: bob.userId })).body;
    const listed = (await alice.call("GET", `/v1/devices/of/${bob.userId}`)).body.devices;
    assert.deepEqual(listed, [
      { deviceId: bob.deviceId, signatureKey: bob.signatureKey },
      { deviceId: added.deviceId, signatureKey: added.signatureKey },
    ]);
    assert.equal((await call("POST", "/test/devices", { userId: randomUUID() })).status, 400);
  });
});
