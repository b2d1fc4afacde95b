import assert from "node:assert/strict";
import { randomBytes, randomUUID } from "node:crypto";
import { beforeEach, test } from "node:test";
import { OFFICIAL_PACK_ID, RESERVED_PACK_ID } from "../src/emoji-store.ts";
import { useService } from "./helpers.ts";

const { call, signedIn, url } = useService();

beforeEach(() => call("POST", "/test/reset"));

const sealed = (bytes: number) => randomBytes(bytes).toString("base64url");

async function confirmedUser(username: string) {
  const user = await signedIn(username);
  const as = (method: string, path: string, body?: unknown) => call(method, path, body, user.session.accessToken);
  return { ...user, as };
}

test("the status rule and the profile colours guard the badge settings", async () => {
  const { as } = await confirmedUser("alice");
  const cases: [unknown, number][] = [
    [{ emojiStatus: "❤️" }, 204],
    [{ emojiStatus: "❤" }, 204],
    [{ emojiStatus: ":ssg_star_gold:" }, 204],
    [{ emojiStatus: ":f3_1f680:" }, 204],
    [{ emojiStatus: "icon:crown:mint" }, 204],
    [{ emojiStatus: "✅" }, 400],
    [{ emojiStatus: "🛡️" }, 400],
    [{ emojiStatus: ":party:" }, 400],
    [{ emojiStatus: "Official" }, 400],
    [{ emojiStatus: "🔥🔥" }, 400],
    [{ emojiStatus: "icon:softstar:gold" }, 400],
    [{ colour: "teal" }, 204],
    [{ colour: "gold" }, 400],
  ];
  for (const [body, status] of cases) assert.equal((await as("PUT", "/v1/premium/me", body)).status, status, JSON.stringify(body));
  assert.deepEqual((await as("GET", "/v1/premium")).body.mine, { colour: "teal" });
  assert.equal((await as("PUT", "/v1/premium/me", { emojiStatus: "", ownLabel: "" })).status, 204);
  assert.deepEqual((await as("GET", "/v1/premium")).body.mine, {});
});

test("a pack's owner makes, writes and deletes it; others only read it", async () => {
  const alice = await confirmedUser("alice");
  const bob = await confirmedUser("bob");
  const id = randomUUID();
  const made = await alice.as("POST", "/v1/emoji/packs", { id, manifest: sealed(60) });
  assert.equal(made.status, 200);
  assert.deepEqual({ ...made.body, manifest: undefined }, { id, official: false, reserved: false, blocked: false, version: 1, items: [], manifest: undefined });
  assert.equal((await alice.as("POST", "/v1/emoji/packs", { id, manifest: sealed(60) })).status, 409);

  const itemId = randomUUID();
  assert.equal((await alice.as("POST", `/v1/emoji/packs/${id}/items`, { id: itemId, blob: sealed(500) })).status, 204);
  assert.equal((await alice.as("POST", `/v1/emoji/packs/${id}/items`, { id: itemId, blob: sealed(500) })).status, 409);
  const write = (who: typeof alice, version: number) => who.as("PUT", `/v1/emoji/packs/${id}`, { manifest: sealed(80), version });
  assert.deepEqual((await write(alice, 1)).body, { version: 2 });
  const stale = await write(alice, 1);
  assert.equal(stale.status, 409);
  assert.equal(stale.body.error.code, "version_conflict");

  for (const [method, path, body] of [
    ["PUT", `/v1/emoji/packs/${id}`, { manifest: sealed(80), version: 2 }],
    ["POST", `/v1/emoji/packs/${id}/items`, { id: randomUUID(), blob: sealed(100) }],
    ["DELETE", `/v1/emoji/packs/${id}/items/${itemId}`, undefined],
    ["DELETE", `/v1/emoji/packs/${id}`, undefined],
  ] as const) {
    assert.equal((await bob.as(method, path, body)).status, 403, `${method} ${path}`);
  }
  const seen = await bob.as("GET", `/v1/emoji/packs/${id}`);
  assert.deepEqual(seen.body.items, [itemId]);
  assert.equal(seen.body.version, 2);
  const bytes = await fetch(`${url()}/v1/emoji/items/${itemId}`, { headers: { Authorization: `Bearer ${bob.session.accessToken}` } });
  assert.equal(bytes.headers.get("content-type"), "application/octet-stream");
  assert.equal(Buffer.from(await bytes.arrayBuffer()).length, 500);

  assert.equal((await alice.as("DELETE", `/v1/emoji/packs/${id}/items/${itemId}`)).status, 204);
  assert.equal((await bob.as("GET", `/v1/emoji/items/${itemId}`)).status, 404);
  assert.equal((await alice.as("DELETE", `/v1/emoji/packs/${id}`)).status, 204);
  assert.equal((await bob.as("GET", `/v1/emoji/packs/${id}`)).status, 404);
});

test("malformed and oversized bodies are refused and store nothing", async () => {
  const alice = await confirmedUser("alice");
  const id = randomUUID();
  const refused: [string, string, unknown][] = [
    ["PUT", "/v1/emoji/keyring", { blob: sealed(64 * 1024 + 1) }],
    ["PUT", "/v1/emoji/keyring", { blob: "not base64url!" }],
    ["PUT", "/v1/emoji/keyring", { blob: sealed(20) }],
    ["POST", "/v1/emoji/packs", { id, manifest: sealed(256 * 1024 + 1) }],
    ["POST", "/v1/emoji/packs", { id: "PACK", manifest: sealed(60) }],
    ["POST", "/v1/emoji/packs", { id }],
  ];
  for (const [method, path, body] of refused) assert.equal((await alice.as(method, path, body)).status, 400, `${method} ${path}`);
  assert.deepEqual((await alice.as("GET", "/v1/emoji/keyring")).body, {});
  assert.equal((await alice.as("GET", `/v1/emoji/packs/${id}`)).status, 404);

  assert.equal((await alice.as("POST", "/v1/emoji/packs", { id, manifest: sealed(60) })).status, 200);
  const items = `/v1/emoji/packs/${id}/items`;
  assert.equal((await alice.as("POST", items, { id: randomUUID(), blob: sealed(12 + 65_536 + 17) })).status, 400);
  assert.equal((await alice.as("POST", items, { id: randomUUID(), blob: sealed(12 + 65_536 + 16) })).status, 204);
  assert.equal((await alice.as("PUT", `/v1/emoji/packs/${id}`, { manifest: sealed(60), version: "1" })).status, 400);
  assert.equal((await alice.as("GET", `/v1/emoji/packs/${id}`)).body.version, 1);
});

test("the keyring is the account's own and an unconfirmed session cannot write", async () => {
  const alice = await confirmedUser("alice");
  const blob = sealed(90);
  assert.equal((await alice.as("PUT", "/v1/emoji/keyring", { blob })).status, 204);
  assert.deepEqual((await alice.as("GET", "/v1/emoji/keyring")).body, { blob });
  const bob = await confirmedUser("bob");
  assert.deepEqual((await bob.as("GET", "/v1/emoji/keyring")).body, {});

  const second = (await call("POST", "/test/sessions", { userId: alice.user.id })).body as { accessToken: string; confirmed?: boolean };
  await call("POST", "/test/sessions/confirm", { accessToken: second.accessToken, confirmed: false });
  const unconfirmed = (method: string, path: string, body?: unknown) => call(method, path, body, second.accessToken);
  for (const [method, path, body] of [
    ["PUT", "/v1/emoji/keyring", { blob: sealed(90) }],
    ["POST", "/v1/emoji/packs", { id: randomUUID(), manifest: sealed(60) }],
  ] as const) {
    const answer = await unconfirmed(method, path, body);
    assert.equal(answer.status, 403, path);
    assert.equal(answer.body.error.code, "not_confirmed");
  }
  assert.deepEqual((await unconfirmed("GET", "/v1/emoji/keyring")).body, { blob });
});

test("official and reserved fixture packs are plain; a blocked pack loses manifest and items", async () => {
  const alice = await confirmedUser("alice");
  const official = (await alice.as("GET", "/v1/emoji/official")).body.packs as { id: string; reserved: boolean; manifest: string; items: string[] }[];
  assert.deepEqual(official.map((pack) => [pack.id, pack.reserved]), [[OFFICIAL_PACK_ID, false], [RESERVED_PACK_ID, true]]);
  const manifest = JSON.parse(Buffer.from(official[0]!.manifest, "base64url").toString("utf8"));
  assert.equal(manifest.title, "Velmor basics");
  assert.deepEqual(manifest.items.map((item: { id: string }) => item.id), official[0]!.items);
  const image = await fetch(`${url()}/v1/emoji/items/${official[0]!.items[0]}`, { headers: { Authorization: `Bearer ${alice.session.accessToken}` } });
  assert.equal(Buffer.from(await image.arrayBuffer())[0], 0x89);
  assert.equal((await alice.as("PUT", `/v1/emoji/packs/${OFFICIAL_PACK_ID}`, { manifest: sealed(60), version: 1 })).status, 403);

  await call("POST", `/test/emoji/packs/${OFFICIAL_PACK_ID}/blocked`, { blocked: true });
  const blocked = (await alice.as("GET", `/v1/emoji/packs/${OFFICIAL_PACK_ID}`)).body;
  assert.equal(blocked.blocked, true);
  assert.equal(blocked.manifest, undefined);
  assert.deepEqual(blocked.items, []);
  assert.equal((await alice.as("GET", `/v1/emoji/items/${official[0]!.items[0]}`)).status, 404);

  const added = (await call("POST", "/test/emoji/packs", { title: "Extra", items: [{ name: "one" }] })).body;
  assert.equal((await alice.as("GET", "/v1/emoji/official")).body.packs.at(-1).id, added.id);
});

test("an account has at most 200 packs and a pack at most 2000 emoji", async () => {
  const alice = await confirmedUser("alice");
  const ids = Array.from({ length: 200 }, () => randomUUID());
  for (const id of ids) assert.equal((await alice.as("POST", "/v1/emoji/packs", { id, manifest: sealed(40) })).status, 200);
  const over = await alice.as("POST", "/v1/emoji/packs", { id: randomUUID(), manifest: sealed(40) });
  assert.equal(over.status, 403);
  assert.match(over.body.error.message, /200/);
  const items = `/v1/emoji/packs/${ids[0]}/items`;
  for (let index = 0; index < 2000; index += 1) {
    assert.equal((await alice.as("POST", items, { id: randomUUID(), blob: sealed(40) })).status, 204);
  }
  assert.equal((await alice.as("POST", items, { id: randomUUID(), blob: sealed(40) })).status, 403);
  assert.equal((await alice.as("GET", `/v1/emoji/packs/${ids[0]}`)).body.items.length, 2000);
});
