import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { useService } from "./helpers.ts";
import { messagingPeople } from "./messaging-helpers.ts";

const service = useService();
const { call } = service;
const people = messagingPeople(service.url, call);

beforeEach(() => call("POST", "/test/reset"));

describe("personas", () => {
  test("one persona per target, listed with its alias and target; refused for unknown users, oneself and those who refuse", async () => {
    const alice = await people.person("alice");
    const bob = await people.person("bob");
    const made = await alice.call("POST", "/v1/anonymous", { username: "@Bob" });
    assert.equal(made.status, 200);
    assert.deepEqual({ targetId: made.body.targetId, targetUsername: made.body.targetUsername }, { targetId: bob.userId, targetUsername: "bob" });
    assert.ok(made.body.name.length > 0);
    assert.deepEqual((await alice.call("POST", "/v1/anonymous", { username: "bob" })).body, made.body);
    assert.deepEqual((await alice.call("GET", "/v1/anonymous")).body, { profiles: [made.body] });
    assert.deepEqual((await bob.call("GET", "/v1/anonymous")).body, { profiles: [] });

    const privacy = (await bob.call("GET", "/v1/privacy")).body;
    await bob.call("PUT", "/v1/privacy", { ...privacy, anonymousMessages: false });
    const carol = await people.person("carol");
    const cases: Array<[string, number, string]> = [
      ["nobody_here", 404, "not_found"],
      ["carol", 400, "bad_request"],
      ["bob", 403, "anonymous_not_allowed"],
      ["x", 400, "bad_request"],
    ];
    for (const [username, status, code] of cases) {
      const answer = await carol.call("POST", "/v1/anonymous", { username });
      assert.equal(answer.status, status, username);
      assert.equal(answer.body.error.code, code, username);
    }
  });
});

describe("users", () => {
  test("resolve by user name, case ignored; search by prefix only for searchable users", async () => {
    const alice = await people.person("alice");
    const bob = await people.person("bobby");
    await people.person("bobcat");
    assert.deepEqual((await alice.call("POST", "/v1/users/resolve", { username: "@BOBBY" })).body, { id: bob.userId });
    assert.equal((await alice.call("POST", "/v1/users/resolve", { username: "nobody" })).status, 404);
    const search = async (query: string) =>
      (await alice.call("POST", "/v1/users/search", { query })).body.results.map((r: { username: string }) => r.username);
    assert.deepEqual(await search("@bob"), ["bobby", "bobcat"]);
    const privacy = (await bob.call("GET", "/v1/privacy")).body;
    await bob.call("PUT", "/v1/privacy", { ...privacy, searchable: false });
    assert.deepEqual(await search("bob"), ["bobcat"]);
    assert.deepEqual(await search("Bobby"), ["bobby"], "the whole name still finds them");
    assert.deepEqual(await search("  "), []);
  });

  test("a user's record carries the relationship as the caller's identity sees it; a persona shows nothing of its account", async () => {
    const alice = await people.person("alice");
    const bob = await people.person("bob");
    const anon = await people.persona(alice, "bob");
    await anon.call("POST", "/v1/chats/direct", { userId: bob.userId });
    const seen = (await bob.call("GET", `/v1/users/${anon.userId}`)).body;
    assert.deepEqual({ id: seen.id, username: seen.username, relationship: seen.relationship }, { id: anon.userId, username: "", relationship: "request_received" });
    assert.deepEqual(Object.keys(seen.badges), ["anonymous"]);
    assert.equal((await anon.call("GET", `/v1/users/${bob.userId}`)).body.relationship, "request_sent");
    assert.equal((await alice.call("GET", `/v1/users/${bob.userId}`)).body.relationship, "none");
    assert.equal((await alice.call("GET", `/v1/users/${alice.userId}`)).body.relationship, "self");
    assert.equal((await alice.call("GET", "/v1/users/nobody")).status, 404);

    const [request] = (await bob.call("GET", "/v1/contacts/requests")).body.incoming;
    assert.equal((await anon.call("POST", `/v1/contacts/requests/${request.id}/decline`)).status, 404, "only the addressee answers");
    assert.equal((await bob.call("POST", `/v1/contacts/requests/${request.id}/decline`)).status, 204);
    assert.equal((await bob.call("GET", `/v1/users/${anon.userId}`)).body.relationship, "none");
    assert.deepEqual((await bob.call("GET", "/v1/contacts/requests")).body, { incoming: [], outgoing: [] });
  });
});

test("PUT /v1/privacy replaces the whole record; a missing or wrong value is refused, naming it", async () => {
  const alice = await people.person("alice");
  const current = (await alice.call("GET", "/v1/privacy")).body;
  const changed = { ...current, lastSeen: "nobody", readReceipts: false, defaultAutoDeleteSeconds: 604800, notificationPreview: "full" };
  const stored = await alice.call("PUT", "/v1/privacy", changed);
  assert.equal(stored.status, 200);
  assert.deepEqual(stored.body, changed);
  assert.deepEqual((await alice.call("GET", "/v1/privacy")).body, changed);
  const { bio: _bio, ...missing } = changed;
  const cases: Array<[string, unknown]> = [
    ["bio", missing],
    ["photo", { ...changed, photo: "friends" }],
    ["searchable", { ...changed, searchable: "yes" }],
    ["defaultAutoDeleteSeconds", { ...changed, defaultAutoDeleteSeconds: 60 }],
  ];
  for (const [field, body] of cases) {
    const answer = await alice.call("PUT", "/v1/privacy", body);
    assert.equal(answer.status, 400, field);
    assert.match(answer.body.error.message, new RegExp(field));
  }
  assert.deepEqual((await alice.call("GET", "/v1/privacy")).body, changed);
});
