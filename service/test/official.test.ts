import assert from "node:assert/strict";
import { beforeEach, test } from "node:test";
import { WebSocket } from "ws";
import { useService } from "./helpers.ts";

const { call, signedIn, url } = useService();

beforeEach(() => call("POST", "/test/reset"));

test("the official channel: messages newest first, unread until read, muting, and the frame to the account's sockets", async () => {
  const alice = await signedIn("alice");
  const bob = await signedIn("bob");
  const channel = (token: string) => call("GET", "/v1/official", undefined, token);
  assert.deepEqual((await channel(alice.session.accessToken)).body, { messages: [], muted: false, unread: 0 });

  const socket = new WebSocket(`${url().replace("http:", "ws:")}/v1/realtime`, { headers: { Authorization: `Bearer ${alice.session.accessToken}` } });
  const frames: unknown[] = [];
  socket.on("message", (data) => frames.push(JSON.parse(data.toString())));
  await new Promise((resolve) => socket.once("open", resolve));

  const everyone = await call("POST", "/test/official", { body: "Welcome to **Velmor**" });
  const forAlice = await call("POST", "/test/official", { body: "Only for you", userId: alice.user.id });
  assert.deepEqual([everyone.body.sent, forAlice.body.sent], [1, 1]);
  await new Promise((resolve) => setTimeout(resolve, 100));
  assert.deepEqual(frames, [{ type: "official" }, { type: "official" }]);
  socket.close();

  const seen = (await channel(alice.session.accessToken)).body;
  assert.deepEqual(seen.messages.map((message: { body: string }) => message.body), ["Only for you", "Welcome to **Velmor**"]);
  assert.equal(seen.messages[0].id, forAlice.body.id);
  assert.ok(!Number.isNaN(Date.parse(seen.messages[0].createdAt)));
  assert.equal(seen.unread, 2);
  assert.deepEqual((await channel(bob.session.accessToken)).body.unread, 1);

  const prefs = (body: unknown) => call("PUT", "/v1/official/prefs", body, alice.session.accessToken);
  assert.equal((await prefs({ read: true })).status, 204);
  assert.equal((await prefs({ muted: true })).status, 204);
  assert.deepEqual((await channel(alice.session.accessToken)).body.unread, 0);
  assert.equal((await channel(alice.session.accessToken)).body.muted, true);
  await call("POST", "/test/official", { body: "Later" });
  assert.deepEqual((await channel(alice.session.accessToken)).body.unread, 1);
  assert.equal((await channel(bob.session.accessToken)).body.muted, false);
  for (const bad of [{}, { read: false }, { muted: "yes" }]) assert.equal((await prefs(bad)).status, 400, JSON.stringify(bad));
  assert.equal((await call("GET", "/v1/official")).status, 401);
});

test("contacts: the connections by user name, with their badges, made by a test control", async () => {
  const alice = await signedIn("alice");
  const zed = await signedIn("zed");
  const bob = await signedIn("bob");
  const contacts = async (token: string) => (await call("GET", "/v1/contacts", undefined, token)).body.contacts;
  assert.deepEqual(await contacts(alice.session.accessToken), []);
  for (const other of [zed, bob]) assert.equal((await call("POST", "/test/contacts", { userId: alice.user.id, otherId: other.user.id })).status, 204);
  const list = await contacts(alice.session.accessToken);
  assert.deepEqual(list.map((entry: { user: { username: string } }) => entry.user.username), ["bob", "zed"]);
  assert.deepEqual(list[0].user, { id: bob.user.id, username: "bob", badges: { premium: true } });
  assert.deepEqual((await contacts(bob.session.accessToken)).map((entry: { user: { id: string } }) => entry.user.id), [alice.user.id]);
  const user = await call("GET", `/v1/users/${bob.user.id}`, undefined, alice.session.accessToken);
  assert.equal(user.body.relationship, "connected");
  assert.equal((await call("POST", "/test/contacts", { userId: alice.user.id, otherId: alice.user.id })).status, 400);
});

test("a session is confirmed and unconfirmed by a test control", async () => {
  const alice = await signedIn("alice");
  const second = (await call("POST", "/test/sessions", { userId: alice.user.id })).body;
  const confirmed = async () =>
    (await call("GET", "/v1/sessions", undefined, alice.session.accessToken)).body.sessions.map((session: { confirmed: boolean }) => session.confirmed);
  assert.deepEqual(await confirmed(), [true, false]);
  assert.equal((await call("POST", "/test/sessions/confirm", { accessToken: second.accessToken, confirmed: true })).status, 204);
  assert.deepEqual(await confirmed(), [true, true]);
  await call("POST", "/test/sessions/confirm", { accessToken: alice.session.accessToken, confirmed: false });
  assert.deepEqual(await confirmed(), [false, true]);
  assert.equal((await call("POST", "/test/sessions/confirm", { accessToken: "nope", confirmed: true })).status, 404);
});

test("the badge record: the team's marks and label, the star unless hidden, the own label apart", async () => {
  const alice = await signedIn("alice");
  const bob = await signedIn("bob");
  await call("PUT", "/v1/premium/me", { starHidden: true, ownLabel: "Designer", colour: "teal", emojiStatus: "🦉", glow: true }, alice.session.accessToken);
  const label = { text: "Support", tone: "good", description: "Answers questions" };
  assert.equal((await call("POST", "/test/badges", { userId: alice.user.id, verified: true, staff: true, label })).status, 204);
  const expected = { premium: false, verified: true, staff: true, emojiStatus: "🦉", glow: true, colour: "teal", label, ownLabel: "Designer" };
  assert.deepEqual((await call("GET", "/v1/premium", undefined, alice.session.accessToken)).body.badges, expected);
  assert.deepEqual((await call("GET", `/v1/users/${alice.user.id}`, undefined, bob.session.accessToken)).body.badges, expected);
  assert.deepEqual((await call("GET", "/v1/premium", undefined, bob.session.accessToken)).body.badges, { premium: true });
  assert.equal((await call("POST", "/test/badges", { userId: alice.user.id, label: { tone: "good" } })).status, 400);
});
