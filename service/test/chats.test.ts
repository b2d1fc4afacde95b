import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { useService } from "./helpers.ts";
import { messagingPeople } from "./messaging-helpers.ts";

const service = useService();
const { call } = service;
const people = messagingPeople(service.url, call);

beforeEach(() => call("POST", "/test/reset"));

describe("the caller's identity", () => {
  test('an "X-Persona" that is not a persona of the bearer\'s account is refused with 403 on every operation', async () => {
    const alice = await people.person("alice");
    const bob = await people.person("bob");
    const carol = await people.person("carol");
    const bobsPersona = await people.persona(bob, "carol");
    const operations: Array<[string, string, unknown?]> = [
      ["GET", "/v1/chats"],
      ["POST", "/v1/chats/direct", { userId: carol.userId }],
      ["GET", "/v1/messages/inbox"],
      ["POST", "/v1/messages/send", {}],
      ["GET", "/v1/accounts/me"],
      ["GET", "/v1/devices/me"],
      ["GET", "/v1/privacy"],
    ];
    for (const persona of [bobsPersona.userId, "no-such-persona", ""]) {
      for (const [method, path, body] of operations) {
        const answer = await people.request(method, path, body, alice.token, persona);
        assert.equal(answer.status, 403, `${method} ${path} as ${persona || "(empty)"}`);
        assert.equal(answer.body.error.code, "unknown_persona");
      }
    }
  });

  test("a persona acts as itself: its own chats, and only with the user it was made for", async () => {
    const alice = await people.person("alice");
    const bob = await people.person("bob");
    const carol = await people.person("carol");
    const anon = await people.persona(alice, "bob");
    const chat = (await anon.call("POST", "/v1/chats/direct", { userId: bob.userId })).body;
    assert.deepEqual(chat.devices, [{ deviceId: anon.deviceId, userId: anon.userId }]);
    assert.deepEqual(
      chat.members.map((member: { id: string; username: string }) => [member.id, member.username]),
      [[anon.userId, ""], [bob.userId, "bob"]],
    );
    assert.equal(chat.members[0].badges.anonymous.length > 0, true);
    assert.deepEqual((await alice.call("GET", "/v1/chats")).body.chats, []);
    assert.equal((await alice.call("GET", `/v1/chats/${chat.id}`)).status, 404);
    const other = await anon.call("POST", "/v1/chats/direct", { userId: carol.userId });
    assert.equal(other.status, 403);
    assert.equal(other.body.error.code, "not_allowed");
    // bob sees an incoming request from the persona id only
    const requests = (await bob.call("GET", "/v1/contacts/requests")).body;
    assert.deepEqual(requests.incoming.map((r: { user: { id: string } }) => r.user.id), [anon.userId]);
  });
});

describe("opening chats", () => {
  test("a new direct chat is at epoch 0 listing only the caller's device, with a contact request; opening again gives it back", async () => {
    const alice = await people.person("alice");
    const bob = await people.person("bob");
    const opened = await alice.call("POST", "/v1/chats/direct", { userId: bob.userId });
    assert.equal(opened.status, 200);
    const chat = opened.body;
    assert.equal(chat.kind, "direct");
    assert.equal(chat.epoch, 0);
    assert.equal(chat.joinInfo, false);
    assert.deepEqual(chat.devices, [{ deviceId: alice.deviceId, userId: alice.userId }]);
    assert.deepEqual(
      { pinned: chat.pinned, archived: chat.archived, markedUnread: chat.markedUnread, mutedUntil: chat.mutedUntil },
      { pinned: false, archived: false, markedUnread: false, mutedUntil: null },
    );
    const outgoing = (await alice.call("GET", "/v1/contacts/requests")).body.outgoing;
    assert.deepEqual(outgoing.map((r: { user: { id: string } }) => r.user.id), [bob.userId]);

    assert.equal((await alice.call("POST", "/v1/chats/direct", { userId: bob.userId })).body.id, chat.id);
    assert.equal((await bob.call("POST", "/v1/chats/direct", { userId: alice.userId })).body.id, chat.id);
    assert.equal((await alice.call("GET", "/v1/contacts/requests")).body.outgoing.length, 1);
  });

  test("connected users get no request; Saved Messages is one chat of kind self", async () => {
    const alice = await people.person("alice");
    const bob = await people.person("bob");
    await alice.call("POST", "/v1/chats/direct", { userId: bob.userId });
    const [request] = (await bob.call("GET", "/v1/contacts/requests")).body.incoming;
    assert.equal((await bob.call("POST", `/v1/contacts/requests/${request.id}/accept`)).status, 204);
    assert.equal((await alice.call("GET", `/v1/users/${bob.userId}`)).body.relationship, "connected");
    const carol = await people.person("carol");
    await carol.call("POST", "/v1/contacts/requests/none/accept").then((a) => assert.equal(a.status, 404));

    const saved = (await alice.call("POST", "/v1/chats/self")).body;
    assert.equal(saved.kind, "self");
    assert.deepEqual(saved.members.map((m: { id: string }) => m.id), [alice.userId]);
    assert.equal((await alice.call("POST", "/v1/chats/self")).body.id, saved.id);
  });

  test("bad and foreign chat requests", async () => {
    const alice = await people.person("alice");
    const bob = await people.person("bob");
    const eve = await people.person("eve");
    const chat = (await alice.call("POST", "/v1/chats/direct", { userId: bob.userId })).body;
    const evesPersona = await people.persona(eve, "bob");
    const cases: Array<[string, string, unknown, number, string]> = [
      ["POST", "/v1/chats/direct", { userId: "nobody" }, 404, "not_found"],
      ["POST", "/v1/chats/direct", { userId: eve.userId }, 400, "bad_request"],
      ["POST", "/v1/chats/direct", { userId: evesPersona.userId }, 400, "bad_request"],
      ["POST", "/v1/chats/direct", {}, 400, "bad_request"],
      ["GET", `/v1/chats/${chat.id}`, undefined, 404, "not_found"],
      ["GET", "/v1/chats/not-a-uuid", undefined, 400, "bad_request"],
      ["GET", "/v1/chats/00000000-0000-4000-8000-000000000000", undefined, 404, "not_found"],
      ["PUT", `/v1/chats/${chat.id}/prefs`, { pinned: true }, 404, "not_found"],
    ];
    for (const [method, path, body, status, code] of cases) {
      const answer = await eve.call(method, path, body ?? undefined);
      assert.equal(answer.status, status, `${method} ${path} ${JSON.stringify(body)}`);
      assert.equal(answer.body.error.code, code);
    }
    assert.match((await eve.call("POST", "/v1/chats/direct", {})).body.error.message, /userId/);
  });
});

describe("preferences and settings", () => {
  test("prefs are each member's own; hidden leaves the list until the chat is opened again", async () => {
    const alice = await people.person("alice");
    const bob = await people.person("bob");
    const chat = (await alice.call("POST", "/v1/chats/direct", { userId: bob.userId })).body;
    const prefs = { pinned: true, archived: true, markedUnread: true, mutedUntil: "2030-01-01T00:00:00.000Z" };
    assert.equal((await alice.call("PUT", `/v1/chats/${chat.id}/prefs`, prefs)).status, 204);
    const mine = (await alice.call("GET", `/v1/chats/${chat.id}`)).body;
    assert.deepEqual({ pinned: mine.pinned, archived: mine.archived, markedUnread: mine.markedUnread, mutedUntil: mine.mutedUntil }, prefs);
    assert.equal((await bob.call("GET", `/v1/chats/${chat.id}`)).body.pinned, false);
    await alice.call("PUT", `/v1/chats/${chat.id}/prefs`, { mutedUntil: null });
    assert.equal((await alice.call("GET", `/v1/chats/${chat.id}`)).body.mutedUntil, null);
    assert.equal((await alice.call("GET", `/v1/chats/${chat.id}`)).body.pinned, true);

    await bob.call("PUT", `/v1/chats/${chat.id}/prefs`, { hidden: true });
    assert.deepEqual((await bob.call("GET", "/v1/chats")).body.chats, []);
    await bob.call("POST", "/v1/chats/direct", { userId: alice.userId });
    assert.equal((await bob.call("GET", "/v1/chats")).body.chats.length, 1);

    for (const bad of [{ pinned: "yes" }, { mutedUntil: "soon" }, { mutedUntil: 5 }]) {
      const answer = await alice.call("PUT", `/v1/chats/${chat.id}/prefs`, bad);
      assert.equal(answer.status, 400, JSON.stringify(bad));
      assert.match(answer.body.error.message, new RegExp(Object.keys(bad)[0]!));
    }
  });

  test("auto-delete is the chat's, for both members; a new chat takes the creator's default", async () => {
    const alice = await people.person("alice");
    const bob = await people.person("bob");
    const privacy = (await alice.call("GET", "/v1/privacy")).body;
    await alice.call("PUT", "/v1/privacy", { ...privacy, defaultAutoDeleteSeconds: 86400 });
    const chat = (await alice.call("POST", "/v1/chats/direct", { userId: bob.userId })).body;
    assert.equal(chat.autoDeleteSeconds, 86400);
    assert.equal((await bob.call("PUT", `/v1/chats/${chat.id}/settings`, { autoDeleteSeconds: 604800 })).status, 204);
    assert.equal((await alice.call("GET", `/v1/chats/${chat.id}`)).body.autoDeleteSeconds, 604800);
    assert.equal((await bob.call("PUT", `/v1/chats/${chat.id}/settings`, { autoDeleteSeconds: -1 })).status, 400);
  });
});
