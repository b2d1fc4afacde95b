// Messages between devices: texts, changes, deleting for everyone and for oneself, the folded
// views and archives, and a removed device left out of the next text.
import { expect, test } from "vitest";
import { count, deregister, drain, expectConverged, openChatWith, requestsFrom } from "./chat-checks";
import { worldOfFile, type Client } from "./clients";
import { seenMessages as seen, watchMessages } from "./message-checks";

const world = worldOfFile();

const sendText = (client: Client, chatId: string, text: string) =>
  client.run(
    async (harness, arg: { chatId: string; text: string }) =>
      harness.engine.sendText(await harness.engine.getChat(arg.chatId), arg.text),
    { chatId, text },
  );

const sendChange = (client: Client, chatId: string, change: unknown, loud = false) =>
  client.run(
    async (harness, arg: { chatId: string; change: never; loud: boolean }) =>
      harness.engine.sendChange(await harness.engine.getChat(arg.chatId), arg.change, arg.loud),
    { chatId, change, loud },
  );

/** The client's archive of the chat folded: texts in order with reactions and edits, and the pins. */
const foldedArchive = (client: Client, chatId: string) =>
  client.run(async (harness, id: string) => {
    await harness.engine.uploadArchive();
    const { messages, pinned } = harness.message.foldEntries(await harness.engine.wholeArchive(id));
    return {
      messages: messages.map((entry) => ({
        id: entry.messageId,
        from: entry.from,
        text: entry.text,
        edited: entry.edited !== undefined,
        reactions: Object.values(entry.reactions ?? {}).flat().length,
      })),
      pinned,
    };
  }, chatId);

/** Gives the device the history key of another device of its user, as signing in there would. */
async function shareHistoryKey(from: Client, to: Client): Promise<void> {
  const key = await from.run(async (harness) => harness.base64url.encode((await harness.vault.vault.read()).historyKey!));
  await to.run(
    (harness, given: string) =>
      harness.vault.vault.update((contents) => ({ contents: { ...contents, historyKey: harness.base64url.decode(given) }, result: null })),
    key,
  );
}

const quietOf = async (chatId: string, messageId: string) =>
  (await world.control<{ quiet: boolean }>("GET", `/test/messages/${chatId}/${messageId}`)).quiet;

test("texts both ways, an edit, a reaction taken back, a pin, a revoke and a delete for oneself, seen alike on every device", async () => {
  const [alice, bob] = [await world.account("alice"), await world.account("bob")];
  const [a1, b1, b2] = await Promise.all([
    world.client("a1", alice),
    world.client("b1", bob),
    world.client("b2", await world.session(bob.userId)),
  ]);
  await shareHistoryKey(b1, b2);
  const chatId = await openChatWith(a1, "bob");
  await expectConverged(world, [a1, b1, b2], chatId, [alice.userId, bob.userId]);
  for (const client of [a1, b1, b2]) await watchMessages(client);

  const hello = await sendText(a1, chatId, "  hello bob  ");
  expect(hello).toMatchObject({ text: "hello bob", from: alice.userId, chatId });
  expect(hello.deleteToken).toMatch(/^[A-Za-z0-9_-]{43}$/);
  const reply = await sendText(b1, chatId, "hi alice");
  for (const client of [a1, b1, b2]) {
    await drain(client);
    await drain(client);
  }
  const texts = async (client: Client) => (await seen(client)).map((entry) => `${entry.from === alice.userId ? "A" : "B"}:${entry.text}`);
  expect(await texts(a1)).toEqual(["A:hello bob", "B:hi alice"]);
  expect(await texts(b1)).toEqual(["B:hi alice", "A:hello bob"]);
  expect((await texts(b2)).sort()).toEqual(["A:hello bob", "B:hi alice"]);

  const edit = await sendChange(a1, chatId, { kind: "edit", target: hello.messageId, text: "hello, bob" });
  const react = await sendChange(b1, chatId, { kind: "react", target: hello.messageId, emoji: "\u{1F44D}", on: true }, true);
  const unreact = await sendChange(b1, chatId, { kind: "react", target: hello.messageId, emoji: "\u{1F44D}", on: false }, true);
  const pin = await sendChange(a1, chatId, { kind: "pin", target: hello.messageId, on: true });
  const doomed = await sendText(a1, chatId, "soon gone");
  for (const client of [b1, b2]) await drain(client);
  await a1.run((harness, entry) => harness.engine.revokeMessage(entry), doomed);
  await b1.run((harness, arg: { chatId: string; id: string }) => harness.engine.deleteFromArchive(arg.chatId, [arg.id]), {
    chatId,
    id: reply.messageId,
  });
  for (const client of [a1, b1, b2]) await drain(client);

  expect(await quietOf(chatId, hello.messageId)).toBe(false);
  expect(await quietOf(chatId, reply.messageId)).toBe(false);
  expect(await quietOf(chatId, react.messageId)).toBe(false);
  for (const change of [edit, unreact, pin]) expect(await quietOf(chatId, change.messageId)).toBe(true);

  const helloSeen = { id: hello.messageId, from: alice.userId, text: "hello, bob", edited: true, reactions: 0 };
  const replySeen = { id: reply.messageId, from: bob.userId, text: "hi alice", edited: false, reactions: 0 };
  expect(await foldedArchive(a1, chatId)).toEqual({ messages: [helloSeen, replySeen], pinned: [hello.messageId] });
  for (const client of [b1, b2]) {
    expect(await foldedArchive(client, chatId)).toEqual({ messages: [helloSeen], pinned: [hello.messageId] });
  }
  // queued entries of the revoked message were dropped, and the service keeps none of it
  for (const client of [a1, b1, b2]) {
    const pending = await client.run(async (harness) => (await harness.vault.vault.read()).pendingArchive.length);
    expect(pending).toBe(0);
  }
  // each device saw each message once, from its sender
  for (const client of [a1, b1, b2]) {
    const ids = (await seen(client)).map((entry) => entry.messageId);
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids).toContain(doomed.messageId);
  }
  for (const client of [a1, b1, b2]) expect(client.warnings).toEqual([]);
});

test("a deregistered device: the next text, past the reconcile gap, commits its removal first and it cannot read it", async () => {
  const [alice, bob] = [await world.account("alice"), await world.account("bob")];
  const [a1, b1, b2] = await Promise.all([
    world.client("a1", alice),
    world.client("b1", bob),
    world.client("b2", await world.session(bob.userId)),
  ]);
  const chatId = await openChatWith(a1, "bob");
  await expectConverged(world, [a1, b1, b2], chatId, [alice.userId, bob.userId]);
  for (const client of [b1, b2]) await watchMessages(client);

  await deregister(world, b2);
  await a1.run(() => {
    const realNow = Date.now.bind(Date);
    Date.now = () => realNow() + 25_000;
  });
  const sent = await requestsFrom(world);
  const after = await sendText(a1, chatId, "after b2 left");
  const requests = (await sent()).filter((request) => request.startsWith("POST /v1/messages/"));
  expect(requests.indexOf("POST /v1/messages/commit")).toBeGreaterThanOrEqual(0);
  expect(requests.indexOf("POST /v1/messages/commit")).toBeLessThan(requests.indexOf("POST /v1/messages/send"));
  expect(count(requests, "POST /v1/messages/send")).toBe(1);

  await drain(b1);
  await drain(b1);
  expect((await seen(b1)).map((entry) => entry.text)).toEqual(["after b2 left"]);
  await drain(b2).catch(() => undefined);
  expect(await seen(b2)).toEqual([]);
  const { payload } = await world.control<{ payload: string }>("GET", `/test/messages/${chatId}/${after.messageId}`);
  const readByB2 = await b2.run(
    (harness, stored: string) =>
      harness.core
        .withDeviceReadOnly((device) => device.process(harness.base64url.decode(stored)).kind)
        .catch((error: Error) => `failed: ${error.message}`),
    payload,
  );
  expect(readByB2).toMatch(/^failed: /);
});
