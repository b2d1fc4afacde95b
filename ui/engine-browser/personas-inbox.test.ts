// Anonymous personas and the inbox loop across clients, each a Chromium of its own on the engine
// page against the local service over TLS.
import { expect, test } from "vitest";
import { count, deregister, directChat, drain, expectConverged, groupView, hookCalls, reconcile, requestsFrom } from "./chat-checks";
import { worldOfFile, type Client, type World } from "./clients";

const world = worldOfFile();

test("a persona: its own device with 10 packages and a last resort, X-Persona on each of its requests, seen by B as the persona alone", async () => {
  const [alice, bob] = [await world.account("alice"), await world.account("bob")];
  const [a1, b1] = await Promise.all([world.client("a1", alice), world.client("b1", bob)]);
  const sent = await world.service.requests().then((log) => log.length);
  const chat = await a1.run((harness) => harness.engine.createPersona("bob"));
  const personaId = chat.as!;
  expect(chat).toMatchObject({ me: personaId, peer: { id: bob.userId } });
  expect(personaId).not.toBe(alice.userId);

  // (the privacy summary that the start of messaging loads may still be on its way)
  const requests = (await world.service.requests()).slice(sent).filter(({ path }) => path !== "/v1/privacy");
  expect(requests[0]).toMatchObject({ method: "POST", path: "/v1/anonymous", persona: null });
  expect(requests.slice(1).filter((request) => request.persona !== personaId)).toEqual([]);
  expect(requests.map(({ method, path }) => `${method} ${path}`)).toContain("POST /v1/messages/commit");

  const persona = await a1.run(async (harness, id: string) => {
    const api = harness.engine.identityOf(id).api;
    const { data } = await api.GET("/v1/devices/key-packages/count");
    const record = (await harness.vault.vault.read()).personas[id]!;
    const again = await harness.engine.startPersona({ id, name: "", targetId: "", targetUsername: "" });
    return {
      remaining: data!.remaining,
      lastResortUploaded: record.lastResortUploaded,
      again,
      ids: harness.engine.personaIds(),
      own: harness.engine.isOwnIdentity(id),
    };
  }, personaId);
  expect(persona).toEqual({ remaining: 10, lastResortUploaded: true, again: false, ids: [personaId], own: true });
  expect(await hookCalls(a1)).toContain("reopen");

  await drain(b1);
  const seen = await b1.run(async (harness) => (await harness.engine.listChats()).map(({ peer, devices }) => ({ peer, devices })));
  expect(seen).toHaveLength(1);
  expect(seen[0]!.peer).toMatchObject({ id: personaId, username: "" });
  expect(seen[0]!.devices.map((device) => device.userId).sort()).toEqual([bob.userId, personaId].sort());
  const members = ((await groupView(b1, chat.id)) as { members: string[] }).members.map((member) => member.split(":")[0]);
  expect(members.sort()).toEqual([bob.userId, personaId].sort());
  expect(await hookCalls(b1)).toContain(`typing ${chat.id}`);

  // a persona whose list fails leaves the main identity's chats
  const lists = await a1.run(async (harness) => {
    const main = await harness.engine.openSavedMessages();
    const before = (await harness.engine.listChats()).map((each) => each.as);
    harness.engine.addPersona("00000000-0000-4000-8000-000000000000", "none");
    const after = (await harness.engine.listChats()).map((each) => each.as);
    const requestsOf = [...(await harness.engine.listMessageRequests()).keys()];
    return { main: main.as, before, after, requestsOf };
  });
  expect(lists.main).toBe(null);
  expect(lists.before.sort()).toEqual([null, personaId].sort());
  expect(lists.after.sort()).toEqual([null, personaId].sort());
  expect(lists.requestsOf).toEqual([`${personaId}:${bob.userId}`]);
});

/** Three commits of the chat for b1: a2 added, then a2 removed and a3 added. */
async function threeCommitsFor(world: World, chat: Awaited<ReturnType<typeof directChat>>): Promise<Client[]> {
  const a2 = await world.client("a2", await world.session(chat.alice.userId));
  expect(await reconcile(chat.a1, chat.chatId)).toBe("ok");
  await deregister(world, a2);
  const a3 = await world.client("a3", await world.session(chat.alice.userId));
  expect(await reconcile(chat.a1, chat.chatId)).toBe("ok");
  return [a3];
}

const inboxSeq = (client: Client) => client.run(async (harness) => (await harness.vault.vault.read()).inboxSeq);
const typingDrops = async (client: Client, chatId: string) => count(await hookCalls(client), `typing ${chatId}`);

test("a shuffled page with every item twice is processed once, in seq order", async () => {
  const chat = await directChat(world);
  const [a3] = await threeCommitsFor(world, chat);
  const seqBefore = await inboxSeq(chat.b1);
  const dropsBefore = await typingDrops(chat.b1, chat.chatId);
  await world.control("POST", "/test/inbox/disturb", { deviceId: chat.b1.deviceId, shuffle: true, repeat: true });
  const sent = await requestsFrom(world);
  await drain(chat.b1);
  expect(chat.b1.warnings).toEqual([]);
  expect((await typingDrops(chat.b1, chat.chatId)) - dropsBefore).toBe(3);
  expect(await inboxSeq(chat.b1)).toBe(seqBefore + 3);
  expect(count(await sent(), "POST /v1/messages/join")).toBe(0);
  expect(count(await sent(), "POST /v1/messages/inbox/ack")).toBe(1);
  await expectConverged(world, [chat.a1, chat.b1, a3!], chat.chatId, [chat.alice.userId, chat.bob.userId]);
});

test("a client closed in the middle of a page resumes at the next item", async () => {
  const chat = await directChat(world);
  const [a3] = await threeCommitsFor(world, chat);
  const seqBefore = await inboxSeq(chat.b1);
  // once the first item's operation is written, the vault's lock is held for good: the run stops there
  void chat.b1.run((harness) => {
    let held = false;
    harness.engine.setEngineHooks({
      dropTypingKeys: (chatId) => {
        harness.hookCalls.push(`typing ${chatId}`);
        if (held) return;
        held = true;
        void navigator.locks.request("tw-vault-write", () => new Promise(() => undefined));
      },
    });
    void harness.engine.processInbox().catch(() => undefined);
  });
  await expect.poll(() => inboxSeq(chat.b1)).toBe(seqBefore + 1);
  const acks = await requestsFrom(world);
  await chat.b1.restart();
  expect(await inboxSeq(chat.b1)).toBe(seqBefore + 1);
  await drain(chat.b1);
  expect(chat.b1.warnings).toEqual([]);
  expect(await typingDrops(chat.b1, chat.chatId)).toBe(2);
  expect(await inboxSeq(chat.b1)).toBe(seqBefore + 3);
  expect(count(await acks(), "POST /v1/messages/join")).toBe(0);
  await expectConverged(world, [chat.a1, chat.b1, a3!], chat.chatId, [chat.alice.userId, chat.bob.userId]);
});
