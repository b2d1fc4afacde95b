// Keeping the user's devices in step through Saved Messages: profile keys shared with a peer once
// per keys and devices, passed on to the user's other device, and read marks synced.
import { expect, test } from "vitest";
import { count, drain, expectConverged, openChatWith, requestsFrom } from "./chat-checks";
import { worldOfFile, type Client } from "./clients";

const world = worldOfFile();

const NAME_KEY = "A".repeat(43);

const record = (client: Client) =>
  client.run(async (harness) => {
    const { profileKeys, marks } = await harness.vault.vault.read();
    return { profileKeys, marks };
  });

test("profile keys go to a connected peer once, on to the peer's other device; a read mark reaches the other device", async () => {
  const [alice, bob] = [await world.account("alice"), await world.account("bob")];
  const [a1, b1, b2] = await Promise.all([
    world.client("a1", alice),
    world.client("b1", bob),
    world.client("b2", await world.session(bob.userId)),
  ]);
  await world.control("POST", "/test/contacts", { userId: alice.userId, otherId: bob.userId });
  const chatId = await openChatWith(a1, "bob");
  await expectConverged(world, [a1, b1, b2], chatId, [alice.userId, bob.userId]);
  // bob's Saved Messages with both devices
  const savedId = await b1.run(async (harness) => {
    const saved = await harness.engine.openSavedMessages();
    await harness.engine.listChats();
    return saved.id;
  });
  await expectConverged(world, [b1, b2], savedId, [bob.userId]);

  const share = () =>
    a1.run(async (harness, arg: { chatId: string; key: string }) => {
      harness.engine.setEngineSeams({ readOwnProfile: async () => ({ keys: { name: arg.key } }) });
      await harness.engine.sharePeerProfile(await harness.engine.getChat(arg.chatId));
    }, { chatId, key: NAME_KEY });
  const sent = await requestsFrom(world);
  await share();
  await share();
  expect(count(await sent(), "POST /v1/messages/send")).toBe(1);

  await drain(b1);
  expect((await record(b1)).profileKeys).toEqual({ [alice.userId]: { name: NAME_KEY } });
  await b1.run((harness) => harness.engine.syncProfileKeys());
  await drain(b2);
  expect((await record(b2)).profileKeys).toEqual({ [alice.userId]: { name: NAME_KEY } });

  const upTo = Date.now();
  await b1.run(async (harness, arg: { chatId: string; upTo: number }) => {
    await harness.engine.markRead(await harness.engine.getChat(arg.chatId), arg.upTo, false);
  }, { chatId, upTo });
  await expect.poll(async () => {
    await drain(b2);
    return (await record(b2)).marks[chatId]?.read;
  }).toBe(upTo);
  expect(await b2.run((harness, id: string) => harness.engine.readMarks().then((marks) => marks[id]?.read), chatId)).toBe(upTo);
});
