import assert from "node:assert/strict";
import { once } from "node:events";
import { readFileSync } from "node:fs";
import { randomUUID } from "node:crypto";
import { beforeEach, describe, test } from "node:test";
import { WebSocket } from "ws";
import { FRAME_SCHEMAS } from "../src/realtime-frames.ts";
import { useService } from "./helpers.ts";
import { addToChat, b64, deleteToken, messagingPeople, mls } from "./messaging-helpers.ts";

const service = useService();
const { call } = service;
const people = messagingPeople(service.url, call);

beforeEach(() => call("POST", "/test/reset"));

interface Socket {
  ws: WebSocket;
  frames: unknown[];
  /** Resolves with the next frame, or rejects after a while. */
  next(): Promise<unknown>;
  /** Waits a moment and answers the frames that came meanwhile (none expected, as a rule). */
  quiet(): Promise<unknown[]>;
}

const realtimeUrl = () => `${service.url().replace(/^http/, "ws")}/v1/realtime`;

async function connect(token: string | undefined): Promise<Socket> {
  const ws = new WebSocket(realtimeUrl(), token ? { headers: { Authorization: `Bearer ${token}` } } : {});
  const frames: unknown[] = [];
  const waiting: Array<(frame: unknown) => void> = [];
  ws.on("message", (data) => {
    const frame = JSON.parse(data.toString());
    const waiter = waiting.shift();
    if (waiter) waiter(frame);
    else frames.push(frame);
  });
  await once(ws, "open");
  return {
    ws,
    frames,
    next: () =>
      frames.length > 0
        ? Promise.resolve(frames.shift())
        : new Promise((resolve, reject) => {
            waiting.push(resolve);
            setTimeout(() => reject(new Error("no frame came")), 5000).unref();
          }),
    quiet: async () => {
      await new Promise((resolve) => setTimeout(resolve, 150));
      return frames.splice(0);
    },
  };
}

/** The status an upgrade is refused with. */
async function refusedWith(token: string | undefined, extra: Record<string, string> = {}): Promise<{ status: number; body: string }> {
  const ws = new WebSocket(realtimeUrl(), { headers: { ...(token ? { Authorization: `Bearer ${token}` } : {}), ...extra } });
  const [, response] = await once(ws, "unexpected-response");
  let body = "";
  for await (const chunk of response) body += chunk;
  return { status: response.statusCode, body };
}

async function chatOfTwo() {
  const a1 = await people.person("alice");
  const b1 = await people.person("bob");
  const chatId = (await a1.call("POST", "/v1/chats/direct", { userId: b1.userId })).body.id as string;
  await addToChat(a1, chatId, 0, [b1]);
  return { a1, b1, chatId };
}

const typing = (chatId: string) => JSON.stringify({ type: "ephemeral", chatId, payload: b64(Buffer.from("sealed")) });

describe("opening the socket", () => {
  test("the token is checked before the upgrade: 401 with the error body", async () => {
    const alice = await people.person("alice");
    for (const token of [undefined, "not-a-token"]) {
      const refused = await refusedWith(token);
      assert.equal(refused.status, 401);
      assert.equal(JSON.parse(refused.body).error.code, "unauthorized");
    }
    const foreignPersona = await refusedWith(alice.token, { "X-Persona": "someone-else" });
    assert.equal(foreignPersona.status, 403);
    assert.equal(JSON.parse(foreignPersona.body).error.code, "unknown_persona");
    await call("POST", "/test/clock", { advanceSeconds: 16 * 60 });
    assert.equal((await refusedWith(alice.token)).status, 401);
  });

  test("the next n upgrades are refused on request, then sockets open again; a reset forgets the refusals", async () => {
    const alice = await people.person("alice");
    await call("POST", "/test/realtime/refuse", { count: 2 });
    assert.equal((await refusedWith(alice.token)).status, 503);
    assert.equal((await refusedWith(alice.token)).status, 503);
    const socket = await connect(alice.token);
    socket.ws.close();
    await call("POST", "/test/realtime/refuse", { count: 5 });
    await call("POST", "/test/reset");
    const fresh = await people.person("alice");
    (await connect(fresh.token)).ws.close();
  });
});

describe("frames", () => {
  test("a socket whose device is gone (session ended or device deregistered) gets no more frames", async () => {
    const { a1, b1, chatId } = await chatOfTwo();
    const bobSocket = await connect(b1.token);
    await call("POST", "/test/devices/deregister", { deviceId: b1.deviceId });
    const aliceSocket = await connect(a1.token);
    aliceSocket.ws.send(typing(chatId));
    await a1.call("POST", "/v1/messages/send", { chatId, messageId: randomUUID(), payload: mls.privateMessage(chatId, 1), deleteTokenHash: deleteToken().hash });
    assert.deepEqual(await bobSocket.quiet(), []);
    for (const socket of [aliceSocket, bobSocket]) socket.ws.close();
  });


  test('"inbox" after each append for a served device, the main one and a persona\'s registered before connecting', async () => {
    const { a1, b1, chatId } = await chatOfTwo();
    const carol = await people.person("carol");
    const anon = await people.persona(b1, "carol");
    const bobSocket = await connect(b1.token);
    const connections = (await call("GET", "/test/realtime/connections")).body;
    assert.deepEqual(connections.map((c: { userId: string; deviceIds: string[] }) => [c.userId, c.deviceIds.sort()]), [
      [b1.userId, [b1.deviceId, anon.deviceId].sort()],
    ]);
    await a1.call("POST", "/v1/messages/send", { chatId, messageId: randomUUID(), payload: mls.privateMessage(chatId, 1), deleteTokenHash: deleteToken().hash });
    assert.deepEqual(await bobSocket.next(), { type: "inbox" });
    const personaChat = (await anon.call("POST", "/v1/chats/direct", { userId: carol.userId })).body.id;
    await addToChat(anon, personaChat, 0, [carol]);
    await carol.call("POST", "/v1/messages/send", { chatId: personaChat, messageId: randomUUID(), payload: mls.privateMessage(personaChat, 1), deleteTokenHash: deleteToken().hash });
    assert.deepEqual(await bobSocket.next(), { type: "inbox" });

    // a persona device registered after the socket opened is served only by the next socket
    const dave = await people.person("dave");
    const late = await people.persona(b1, "dave");
    const lateChat = (await late.call("POST", "/v1/chats/direct", { userId: dave.userId })).body.id;
    await addToChat(late, lateChat, 0, [dave]);
    const sendLate = () =>
      dave.call("POST", "/v1/messages/send", { chatId: lateChat, messageId: randomUUID(), payload: mls.privateMessage(lateChat, 1), deleteTokenHash: deleteToken().hash });
    await sendLate();
    assert.deepEqual(await bobSocket.quiet(), []);
    const nextSocket = await connect(b1.token);
    await sendLate();
    assert.deepEqual(await nextSocket.next(), { type: "inbox" });
    for (const socket of [bobSocket, nextSocket]) socket.ws.close();
  });

  test('"ephemeral" goes from a listed device to the chat\'s other listed devices only, never back, at most 4 KiB', async () => {
    const { a1, b1, chatId } = await chatOfTwo();
    const a2 = await people.secondDevice(a1);
    const [aliceSocket, bobSocket, secondSocket] = [await connect(a1.token), await connect(b1.token), await connect(a2.token)];
    await bobSocket.quiet(); // the welcome's "inbox"

    aliceSocket.ws.send(typing(chatId));
    assert.deepEqual(await bobSocket.next(), JSON.parse(typing(chatId)));
    assert.deepEqual(await aliceSocket.quiet(), []);
    assert.deepEqual(await secondSocket.quiet(), [], "an unlisted device gets nothing");

    secondSocket.ws.send(typing(chatId)); // A2 is not listed: dropped
    const tooLong = JSON.stringify({ type: "ephemeral", chatId, payload: "A".repeat(4096) });
    const ignored = [
      tooLong,
      "not json",
      JSON.stringify({ type: "ephemeral", chatId }),
      JSON.stringify({ type: "ephemeral", chatId, payload: "a+b" }),
      JSON.stringify({ type: "ephemeral", chatId, payload: "AAAA", extra: 1 }),
      JSON.stringify({ type: "ephemeral", chatId: randomUUID(), payload: "AAAA" }),
      JSON.stringify({ type: "inbox" }),
    ];
    for (const frame of ignored) aliceSocket.ws.send(frame);
    assert.deepEqual(await bobSocket.quiet(), []);
    assert.equal(aliceSocket.ws.readyState, WebSocket.OPEN);
    for (const socket of [aliceSocket, bobSocket, secondSocket]) socket.ws.close();
  });

  test('"official" on request, and a session\'s sockets closed on request', async () => {
    const alice = await people.person("alice");
    const bob = await people.person("bob");
    const [aliceSocket, bobSocket] = [await connect(alice.token), await connect(bob.token)];
    assert.deepEqual((await call("POST", "/test/realtime/official", { userId: alice.userId })).body, { sent: 1 });
    assert.deepEqual(await aliceSocket.next(), { type: "official" });
    assert.deepEqual(await bobSocket.quiet(), []);

    const closed = once(aliceSocket.ws, "close");
    assert.deepEqual((await call("POST", "/test/realtime/close", { accessToken: alice.token })).body, { closed: 1 });
    const [code] = await closed;
    assert.equal(code, 1000);
    assert.equal(bobSocket.ws.readyState, WebSocket.OPEN);
    bobSocket.ws.close();
  });
});

test("presence: online while a socket is open, else as set by the test controls, and as the last-seen setting allows", async () => {
  const alice = await people.person("alice");
  const bob = await people.person("bob");
  const query = async () => (await alice.call("POST", "/v1/presence/query", { userIds: [bob.userId, "nobody"] })).body.statuses;
  assert.deepEqual(await query(), { [bob.userId]: "hidden" }, "not connected, last seen for connections");
  const privacy = (await bob.call("GET", "/v1/privacy")).body;
  await bob.call("PUT", "/v1/privacy", { ...privacy, lastSeen: "everyone" });
  assert.deepEqual(await query(), { [bob.userId]: "long_ago" });
  const socket = await connect(bob.token);
  assert.deepEqual(await query(), { [bob.userId]: "online" });
  socket.ws.close();
  // the service hears of the close a moment after the client
  for (let tries = 0; tries < 100 && (await query())[bob.userId] === "online"; tries++) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  assert.deepEqual(await query(), { [bob.userId]: "recently" });
  await call("POST", "/test/presence", { userId: bob.userId, status: "within_week" });
  assert.deepEqual(await query(), { [bob.userId]: "within_week" });
  const tooMany = await alice.call("POST", "/v1/presence/query", { userIds: Array.from({ length: 101 }, (_, i) => `u${i}`) });
  assert.equal(tooMany.status, 400);
});

test("docs/api/realtime.md shows the schemas the service checks", () => {
  const doc = readFileSync(new URL("../../docs/api/realtime.md", import.meta.url), "utf8");
  const documented: Record<string, unknown> = {};
  for (const match of doc.matchAll(/^## (\w+) .*\n(?:.*\n)*?```json\n(.*)\n```/gm)) documented[match[1]!] = JSON.parse(match[2]!);
  assert.deepEqual(documented, FRAME_SCHEMAS);
});
