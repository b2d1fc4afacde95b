// Group membership across devices: each client a Chromium of its own on the engine page, with the
// real core, vault and IndexedDB, against the local service over TLS.
import { expect, test } from "vitest";
import {
  chatState,
  count,
  deregister,
  directChat,
  drain,
  expectConverged,
  groupView,
  hookCalls,
  openChatWith,
  reconcile,
  requestsFrom,
  signatureKeyOf,
} from "./chat-checks";
import { worldOfFile, type Client } from "./clients";

const world = worldOfFile();

test("Saved Messages on one device: the group at epoch 0 with its group info; a second reconcile sends nothing", async () => {
  const a1 = await world.client("a1", await world.account("alice"));
  const chat = await a1.run((harness) => harness.engine.openSavedMessages());
  expect(chat).toMatchObject({ kind: "self", epoch: 0, peer: null, devices: [{ deviceId: a1.deviceId }] });
  await expect.poll(() => chatState(world, chat.id)).toMatchObject({ epoch: 0, groupInfoEpoch: 0 });
  expect(await groupView(a1, chat.id)).toMatchObject({ epoch: 0 });
  expect(await a1.run((harness) => harness.engine.savedMessagesChatId())).toBe(null);
  expect(await a1.run(async (harness) => (await harness.engine.listChats()).length)).toBe(1);
  expect(await a1.run((harness) => harness.engine.savedMessagesChatId())).toBe(chat.id);

  const sent = await requestsFrom(world);
  expect(await reconcile(a1, chat.id)).toBe("ok");
  expect((await sent()).filter((request) => !request.startsWith("GET "))).toEqual([]);
});

test("a chat opened with B's two devices while A has a second: one commit adds all three, each joins by its welcome", async () => {
  const [alice, bob] = [await world.account("alice"), await world.account("bob")];
  const [a1, a2, b1, b2] = await Promise.all([
    world.client("a1", alice),
    world.client("a2", await world.session(alice.userId)),
    world.client("b1", bob),
    world.client("b2", await world.session(bob.userId)),
  ]);
  const sent = await requestsFrom(world);
  const chatId = await openChatWith(a1, "bob");
  expect(count(await sent(), "POST /v1/messages/commit")).toBe(1);
  const state = await chatState(world, chatId);
  expect(state.epoch).toBe(1);
  expect([...state.devices].sort()).toEqual([a1, a2, b1, b2].map((client) => client.deviceId).sort());

  for (const client of [a2, b1, b2]) await drain(client);
  expect(count(await sent(), "POST /v1/messages/join")).toBe(0);
  await expectConverged(world, [a1, a2, b1, b2], chatId, [alice.userId, bob.userId]);
  // the merge on a1 and each welcome drop the chat's typing keys
  for (const client of [a1, a2, b1, b2]) expect(await hookCalls(client)).toContain(`typing ${chatId}`);
  expect(a1.page.url()).toContain("/harness/engine/");
  expect(a1.warnings).toEqual([]);
});

test.each(["A3 first", "A1 first", "both at once"])("a third device of A arrives, %s: both converge", async (order) => {
  const { alice, bob, chatId, a1, b1 } = await directChat(world);
  const a3 = await world.client("a3", await world.session(alice.userId));
  const sent = await requestsFrom(world);
  if (order === "A3 first") {
    expect(await reconcile(a3, chatId)).toBe("ok");
    expect(count(await sent(), "POST /v1/messages/join")).toBe(1);
    expect(await hookCalls(a3)).toEqual([`typing ${chatId}`]);
    await drain(a1);
    const afterJoin = await requestsFrom(world);
    expect(await reconcile(a1, chatId)).toBe("ok");
    expect(count(await afterJoin(), "POST /v1/messages/commit")).toBe(0);
  } else if (order === "A1 first") {
    expect(await reconcile(a1, chatId)).toBe("ok");
    await drain(a3);
    expect(await reconcile(a3, chatId)).toBe("ok");
    expect(count(await sent(), "POST /v1/messages/commit")).toBe(1);
    expect(count(await sent(), "POST /v1/messages/join")).toBe(0);
  } else {
    await world.control("POST", "/test/faults", { method: "POST", path: "/v1/messages/commit", delayMs: 1500 });
    await world.control("POST", "/test/faults", { method: "POST", path: "/v1/messages/join", delayMs: 1500 });
    const outcomes = await Promise.all([reconcile(a1, chatId), reconcile(a3, chatId)]);
    // The loser either met "epoch_conflict" or, joining again, found A3 listed.
    expect(outcomes.filter((outcome) => outcome !== "ok").every((outcome) => outcome === "epoch_conflict")).toBe(true);
  }
  await expectConverged(world, [a1, b1, a3], chatId, [alice.userId, bob.userId]);
});

test("a deregistered device is removed by a commit of its own before any addition, and cannot follow", async () => {
  const { alice, bob, chatId, a1, b1 } = await directChat(world);
  const b2 = await world.client("b2", await world.session(bob.userId));
  await reconcile(a1, chatId);
  await expectConverged(world, [a1, b1, b2], chatId, [alice.userId, bob.userId]);
  const goneKey = await signatureKeyOf(b2);
  const before = (await groupView(b2, chatId)) as { secret: string };

  await deregister(world, b2);
  const b3 = await world.client("b3", await world.session(bob.userId));
  const sent = await requestsFrom(world);
  expect(await reconcile(a1, chatId)).toBe("ok");
  expect(count(await sent(), "POST /v1/messages/commit")).toBe(2);
  // b1's first new commit, applied alone, takes B2 out and adds nobody
  const afterFirst = await b1.run(async (harness, id: string) => {
    const { inboxSeq } = await harness.vault.vault.read();
    const { data } = await harness.engine.mainIdentity().api.GET("/v1/messages/inbox", {
      params: { query: { after: inboxSeq, limit: 100 } },
    });
    const first = data!.items.sort((a, b) => a.seq - b.seq)[0]!;
    return harness.core.withDeviceReadOnly((device) => {
      device.process(harness.base64url.decode(first.payload!));
      return device.memberKeys(harness.message.groupIdOf(id)).map(([, key]) => harness.base64url.encode(key));
    });
  }, chatId);
  expect(afterFirst).toHaveLength(2);
  expect(afterFirst).not.toContain(goneKey);

  await expectConverged(world, [a1, b1, b3], chatId, [alice.userId, bob.userId]);
  expect(await drain(b2).then(() => "drained", (error: Error) => error.message)).toContain("not registered");
  const left = (await groupView(b2, chatId)) as { secret: string };
  expect(left.secret).toBe(before.secret);
  expect(left.secret).not.toBe(((await groupView(a1, chatId)) as { secret: string }).secret);
});

test("two commits at once: one wins, the other converges after its inbox", async () => {
  const { alice, bob, chatId, a1, b1 } = await directChat(world);
  const [a2, b2] = await Promise.all([
    world.client("a2", await world.session(alice.userId)),
    world.client("b2", await world.session(bob.userId)),
  ]);
  await world.control("POST", "/test/faults", { method: "POST", path: "/v1/messages/commit", delayMs: 2000, times: 2 });
  const outcomes = await Promise.all([reconcile(a1, chatId), reconcile(b1, chatId)]);
  expect(outcomes.sort()).toEqual(["epoch_conflict", "ok"]);
  await expectConverged(world, [a1, a2, b1, b2], chatId, [alice.userId, bob.userId]);
});

test("joining fails with NotInChatYet after three epoch conflicts, and at once without join info", async () => {
  const { alice, bob, chatId, a1 } = await directChat(world);
  const a2 = await world.client("a2", await world.session(alice.userId));
  await world.control("POST", "/test/faults", {
    method: "POST",
    path: "/v1/messages/join",
    status: 409,
    code: "epoch_conflict",
    times: 3,
  });
  const sent = await requestsFrom(world);
  expect(await reconcile(a2, chatId)).toBe("NotInChatYet");
  expect(count(await sent(), "POST /v1/messages/join")).toBe(3);
  expect(await a2.run((harness) => new harness.engine.NotInChatYet().message)).toBe(
    "This device hasn’t been added to this chat yet.",
  );

  // a change whose group info never reaches the service leaves nothing to join from
  await world.control("POST", "/test/faults", { method: "POST", path: "/v1/messages/group-info", status: 500, times: 10 });
  const b2 = await world.client("b2", await world.session(bob.userId));
  await a2.close();
  expect(await reconcile(a1, chatId)).toBe("ok");
  expect((await chatState(world, chatId)).devices).toContain(b2.deviceId);
  const a3 = await world.client("a3", await world.session(alice.userId));
  const joining = await requestsFrom(world);
  expect(await reconcile(a3, chatId)).toBe("NotInChatYet");
  expect(count(await joining(), "GET /v1/messages/group-info")).toBe(1);
  expect(count(await joining(), "POST /v1/messages/join")).toBe(0);
});

test("with every device gone, a new device founds the group anew and adds everyone's current devices", async () => {
  const { alice, bob, chatId, a1, b1 } = await directChat(world);
  await Promise.all([deregister(world, a1), deregister(world, b1)]);
  const [a2, b2] = await Promise.all([
    world.client("a2", await world.session(alice.userId)),
    world.client("b2", await world.session(bob.userId)),
  ]);
  const sent = await requestsFrom(world);
  expect(await reconcile(a2, chatId)).toBe("ok");
  expect(await sent()).toContain(`POST /v1/chats/${chatId}/refound`);
  expect(await chatState(world, chatId)).toMatchObject({ epoch: 1 });
  await expectConverged(world, [a2, b2], chatId, [alice.userId, bob.userId]);
});

test.each(["one after the other", "both at once"])("another device refounds first (%s): this one joins", async (order) => {
  const { alice, bob, chatId, a1, b1 } = await directChat(world);
  await Promise.all([deregister(world, a1), deregister(world, b1)]);
  const a2 = await world.client("a2", await world.session(alice.userId));
  if (order === "one after the other") {
    expect(await reconcile(a2, chatId)).toBe("ok");
    const b2 = await world.client("b2", await world.session(bob.userId));
    const sent = await requestsFrom(world);
    expect(await reconcile(b2, chatId)).toBe("ok");
    expect(count(await sent(), "POST /v1/messages/join")).toBe(1);
    expect(await sent()).not.toContain(`POST /v1/chats/${chatId}/refound`);
    await expectConverged(world, [a2, b2], chatId, [alice.userId, bob.userId]);
    return;
  }
  const b2 = await world.client("b2", await world.session(bob.userId));
  await world.control("POST", "/test/faults", { method: "POST", path: `/v1/chats/${chatId}/refound`, delayMs: 1000, times: 2 });
  const outcomes = await Promise.all([reconcile(a2, chatId), reconcile(b2, chatId)]);
  expect(outcomes).toContain("ok");
  await expectConverged(world, [a2, b2], chatId, [alice.userId, bob.userId]);
});

test("a commit item the device cannot process puts the chat on the rejoin list, and it joins again", async () => {
  const { alice, bob, chatId, a1, b1 } = await directChat(world);
  await b1.run((harness, id: string) => harness.core.withDevice((device) => {
    device.forgetGroup(harness.message.groupIdOf(id));
    return { result: null };
  }), chatId);
  const a2 = await world.client("a2", await world.session(alice.userId));
  expect(await reconcile(a1, chatId)).toBe("ok");
  const sent = await requestsFrom(world);
  await drain(b1);
  expect(b1.warnings).toContainEqual(expect.stringMatching(/^inbox item skipped: commit /));
  await expectConverged(world, [a1, a2, b1], chatId, [alice.userId, bob.userId]);
  expect(count(await sent(), "POST /v1/messages/join")).toBeGreaterThanOrEqual(1);
});

test("claimed key packages of another user, or of another device, are not added, with one warning each", async () => {
  const { bob, chatId, a1, b1 } = await directChat(world);
  const carol = await world.account("carol");
  await world.client("c1", carol);
  const b2 = await world.client("b2", await world.session(bob.userId));
  const b3 = await world.client("b3", await world.session(bob.userId));
  const foreign = await world.control<{ keyPackage: string }>("POST", "/test/key-packages/take", { userId: carol.userId });
  const otherDevice = await world.control<{ deviceId: string; keyPackage: string }>("POST", "/test/key-packages/take", { userId: bob.userId });
  expect(otherDevice.deviceId).toBe(b1.deviceId);
  await world.control("POST", "/test/key-packages/next", { deviceId: b2.deviceId, keyPackage: foreign.keyPackage });
  await world.control("POST", "/test/key-packages/next", { deviceId: b3.deviceId, keyPackage: otherDevice.keyPackage });

  const sent = await requestsFrom(world);
  expect(await reconcile(a1, chatId)).toBe("ok");
  expect(count(await sent(), "POST /v1/messages/commit")).toBe(0);
  expect(a1.warnings).toEqual([
    "key package refused: it does not match the device it was claimed for",
    "key package refused: it does not match the device it was claimed for",
  ]);
  expect([...(await chatState(world, chatId)).devices].sort()).toEqual([a1.deviceId, b1.deviceId].sort());
});

test("an outsider's key committed by a faulty member: UnknownDevice on the check, and a commit removes it after the drain", async () => {
  const { alice, bob, chatId, a1, b1 } = await directChat(world);
  const carol = await world.account("carol");
  await world.client("c1", carol);
  const outsider = await world.control<{ keyPackage: string }>("POST", "/test/key-packages/take", { userId: carol.userId });
  await a1.run(async (harness, { id, keyPackage }: { id: string; keyPackage: string }) => {
    const groupId = harness.message.groupIdOf(id);
    await harness.core.withDevice(async (device) => {
      const epoch = device.epoch(groupId);
      const { commit } = device.addMembers(groupId, [harness.base64url.decode(keyPackage)]);
      const { error } = await harness.engine.mainIdentity().api.POST("/v1/messages/commit", {
        body: { chatId: id, epoch, payload: harness.base64url.encode(commit) },
      });
      if (error) throw new Error("commit refused");
      device.mergePendingCommit(groupId);
      return { result: null };
    });
  }, { id: chatId, keyPackage: outsider.keyPackage });

  const checked = await a1.run(async (harness, id: string) => {
    const chat = await harness.engine.getChat(id);
    return harness.core
      .withDevice(async (device) => ({ result: await harness.engine.checkMemberDevices(device, chat) }))
      .then(() => "passed", (error: Error) => `${error.name}: ${error.message}`);
  }, chatId);
  expect(checked).toBe("UnknownDevice: An unknown device is in this chat, so nothing was sent. Try again in a moment.");

  await drain(b1);
  await expectConverged(world, [a1, b1], chatId, [alice.userId, bob.userId]);
});
