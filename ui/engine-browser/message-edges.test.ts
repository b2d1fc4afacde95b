// Edges of sending and receiving between two devices: a send at a closed epoch, a failed key
// refresh while an item is processed, delivered receipts, items out of order and senders' clocks,
// unreadable items, the reconciliation before a send, and auto-delete times.
import { expect, test } from "vitest";
import { count, directChat, drain, openChatWith, requestsFrom } from "./chat-checks";
import { worldOfFile, type Client } from "./clients";
import { seenMessages as seen, watchMessages, type SeenMessage as Seen } from "./message-checks";

const world = worldOfFile();

/** Sends the text; answers the entry, or the failure's service code. */
const sendText = (client: Client, chatId: string, text: string) =>
  client.run(
    async (harness, arg: { chatId: string; text: string }) => {
      try {
        return await harness.engine.sendText(await harness.engine.getChat(arg.chatId), arg.text);
      } catch (error) {
        return (error as { code?: string }).code ?? String(error);
      }
    },
    { chatId, text },
  );

const record = (client: Client) =>
  client.run(async (harness) => {
    const { inboxSeq, pendingArchive, marks } = await harness.vault.vault.read();
    return { inboxSeq, pending: pendingArchive.length, marks };
  });

const fault = (body: Record<string, unknown>) => world.control("POST", "/test/faults", body);

test.each([
  ["once: the inbox is drained and the same message sent again", 1, true],
  ["twice: the send fails with nothing archived or raised", 2, false],
])("the service refuses a send at a closed epoch %s", async (_what, times, delivered) => {
  const { chatId, a1, b1 } = await directChat(world);
  await watchMessages(a1);
  await fault({ path: "/v1/messages/send", status: 409, code: "epoch_conflict", times });
  const sent = await requestsFrom(world);
  const outcome = await sendText(a1, chatId, "at the edge");
  const requests = (await sent()).filter((request) => request === "POST /v1/messages/send" || request.startsWith("GET /v1/messages/inbox"));
  expect(requests).toEqual(["POST /v1/messages/send", "GET /v1/messages/inbox", "POST /v1/messages/send"]);
  if (delivered) {
    expect(outcome).toMatchObject({ text: "at the edge" });
    await watchMessages(b1);
    await drain(b1);
    expect((await seen(b1)).map((entry) => entry.text)).toEqual(["at the edge"]);
  } else {
    expect(outcome).toBe("epoch_conflict");
    expect(await seen(a1)).toEqual([]);
    expect((await record(a1)).pending).toBe(0);
  }
});

test("a failed key refresh while a message is processed ends the run with nothing written; the next run reads it", async () => {
  const { alice, chatId, a1, b1 } = await directChat(world);
  await sendText(a1, chatId, "keys first");
  // a fresh engine on b1 holds none of alice's keys
  await b1.run(async (harness, userId: string) => {
    harness.engine.resetEngine();
    await harness.resume(userId);
  }, b1.userId);
  await watchMessages(b1);
  const before = await record(b1);
  await fault({ path: `/v1/devices/of/${alice.userId}`, method: "GET", status: 503, times: 10 });
  const sent = await requestsFrom(world);
  await expect(drain(b1)).rejects.toThrow();
  expect(count(await sent(), "POST /v1/messages/inbox/ack")).toBe(0);
  expect(await record(b1)).toEqual(before);
  expect(await seen(b1)).toEqual([]);

  await world.control("DELETE", "/test/faults");
  await drain(b1);
  expect((await seen(b1)).map((entry) => entry.text)).toEqual(["keys first"]);
  expect((await record(b1)).inboxSeq).toBeGreaterThan(before.inboxSeq);
});

test.each([
  ["connected", true],
  ["not connected", false],
])("two texts from a peer %s: delivered receipts after the page", async (_what, connected) => {
  const { alice, bob, chatId, a1, b1 } = await directChat(world);
  if (connected) await world.control("POST", "/test/contacts", { userId: alice.userId, otherId: bob.userId });
  await sendText(a1, chatId, "one");
  const second = (await sendText(a1, chatId, "two")) as Seen;
  const sent = await requestsFrom(world);
  await drain(b1);
  await expect.poll(async () => count(await sent(), "POST /v1/messages/send"), { timeout: 5000 }).toBe(connected ? 1 : 0);
  await drain(a1);
  expect((await record(a1)).marks[chatId]?.peerDelivered).toBe(connected ? second.at : undefined);
});

test("items out of order and repeated are taken once in order; a sender's clock 10 min ahead is replaced, 4 min kept", async () => {
  const { chatId, a1, b1 } = await directChat(world);
  for (const text of ["first", "second", "third"]) await sendText(a1, chatId, text);
  const skewed: Record<string, number> = {};
  for (const [text, ahead] of [["ten ahead", 600_000], ["four ahead", 240_000]] as const) {
    await a1.run((_harness, by: number) => {
      const page = window as unknown as { realNow?: () => number };
      page.realNow ??= Date.now.bind(Date);
      const realNow = page.realNow;
      Date.now = () => realNow() + by;
    }, ahead);
    skewed[text] = ((await sendText(a1, chatId, text)) as Seen).at;
  }
  await watchMessages(b1);
  await world.control("POST", "/test/inbox/disturb", { deviceId: b1.deviceId, shuffle: true, repeat: true });
  const startedAt = Date.now();
  await drain(b1);
  const got = await seen(b1);
  expect(got.map((entry) => entry.text)).toEqual(["first", "second", "third", "ten ahead", "four ahead"]);
  const [tenAhead, fourAhead] = [got[3]!, got[4]!];
  expect(tenAhead.at).toBeLessThan(skewed["ten ahead"]!);
  expect(tenAhead.at).toBeGreaterThanOrEqual(startedAt - 1000);
  expect(tenAhead.at).toBeLessThanOrEqual(Date.now() + 1000);
  expect(fourAhead.at).toBe(skewed["four ahead"]);
});

test.each([
  ["a message that is not JSON", "plain", "inbox item skipped: app message: not JSON"],
  ["a message whose ciphertext is damaged", "damaged", "inbox item skipped: app private message: content does not decrypt"],
])("%s is skipped with a warning that does not quote it, and the next one is read", async (_what, damage, warning) => {
  const { chatId, a1, b1 } = await directChat(world);
  await a1.run(
    async (harness, arg: { id: string; damage: string }) => {
      const plaintext = new TextEncoder().encode(arg.damage === "plain" ? '{"v":1,"text":"secret words' : '{"v":1,"id":"x","t":"text","text":"secret words","at":1}');
      const sealed = await harness.core.withDevice((device) => ({ result: device.encrypt(harness.message.groupIdOf(arg.id), plaintext) }));
      // The sealed message's last bytes, its ciphertext and tag, changed on the way.
      if (arg.damage === "damaged") for (let at = sealed.length - 8; at < sealed.length; at += 1) sealed[at] = sealed[at]! ^ 0xff;
      const token = crypto.getRandomValues(new Uint8Array(32));
      const hash = new Uint8Array(await crypto.subtle.digest("SHA-256", token));
      const { error } = await harness.engine.mainIdentity().api.POST("/v1/messages/send", {
        body: { chatId: arg.id, messageId: crypto.randomUUID(), payload: harness.base64url.encode(sealed), deleteTokenHash: harness.base64url.encode(hash) },
      });
      if (error) throw new Error("send refused");
    },
    { id: chatId, damage },
  );
  await sendText(a1, chatId, "readable");
  await watchMessages(b1);
  await drain(b1);
  expect((await seen(b1)).map((entry) => entry.text)).toEqual(["readable"]);
  expect(b1.warnings.filter((warning) => warning.startsWith("inbox item skipped:"))).toEqual([warning]);
  expect(b1.warnings.join("\n")).not.toContain("secret");
});

test("a welcome delivered under another chat's id is skipped once, for good", async () => {
  const [alice, bob] = [await world.account("alice"), await world.account("bob")];
  const [a1, b1] = await Promise.all([world.client("a1", alice), world.client("b1", bob)]);
  await world.control("POST", "/test/inbox/disturb", { deviceId: b1.deviceId, welcomeChatId: crypto.randomUUID() });
  await openChatWith(a1, "bob");
  await drain(b1);
  expect(b1.warnings.filter((warning) => warning.startsWith("inbox item skipped:"))).toEqual([
    "inbox item skipped: welcome welcome for another chat",
  ]);
  const { inboxSeq } = await record(b1);
  expect(inboxSeq).toBeGreaterThan(0);
  await drain(b1);
  expect(b1.warnings.filter((warning) => warning.startsWith("inbox item skipped:"))).toHaveLength(1);
  expect((await record(b1)).inboxSeq).toBe(inboxSeq);
});

test.each([
  ["10 s after the chat's last reconciliation does not reconcile", 10_000, false],
  ["25 s after it reconciles first, and a failing reconciliation does not stop it", 25_000, true],
])("a send %s", async (_what, later, reconciles) => {
  const { chatId, a1, b1 } = await directChat(world);
  await a1.run(async (harness, id: string) => {
    const chat = await harness.engine.getChat(id);
    await harness.engine.reconcileChat(chat);
    (window as unknown as { chat: unknown }).chat = chat;
  }, chatId);
  if (reconciles) await fault({ path: `/v1/chats/${chatId}`, method: "GET", status: 503, times: 1 });
  const sent = await requestsFrom(world);
  const outcome = await a1.run(async (harness, by: number) => {
    const realNow = Date.now.bind(Date);
    Date.now = () => realNow() + by;
    try {
      const chat = (window as unknown as { chat: Parameters<typeof harness.engine.sendText>[0] }).chat;
      return (await harness.engine.sendText(chat, "later")).text;
    } finally {
      Date.now = realNow;
    }
  }, later);
  expect(outcome).toBe("later");
  expect(count(await sent(), `GET /v1/chats/${chatId}`) > 0).toBe(reconciles);
  await watchMessages(b1);
  await drain(b1);
  expect((await seen(b1)).map((entry) => entry.text)).toEqual(["later"]);
});

test("a chat that deletes after a day: the text's `exp` stands one day after `at` for the sender, the peer and the archive", async () => {
  const { chatId, a1, b1 } = await directChat(world);
  await a1.run((harness, id: string) => harness.engine.setAutoDelete(id, 86_400), chatId);
  const sent = (await sendText(a1, chatId, "for a day")) as Seen & { exp?: number };
  expect(sent.exp).toBe(sent.at + 86_400_000);
  await watchMessages(b1);
  await drain(b1);
  expect((await seen(b1)).map((entry) => [entry.text, (entry as Seen & { exp?: number }).exp])).toEqual([["for a day", sent.exp]]);
  const archived = await a1.run(async (harness, id: string) => {
    await harness.engine.uploadArchive();
    return (await harness.engine.wholeArchive(id)).map((entry) => [entry.text, entry.exp]);
  }, chatId);
  expect(archived).toEqual([["for a day", sent.exp]]);
});
