// Looking at a chat's group on every device: its epoch, members and exported secret, the outcome of
// a reconciliation, draining inboxes until the devices agree, and "converged".
import { expect } from "vitest";
import type { Client, Tokens, World } from "./clients";

/** What a device reports of the chat's group, or the core's failure text. */
export interface GroupView {
  epoch: number;
  members: string[];
  secret: string;
}

export function groupView(client: Client, chatId: string): Promise<GroupView | string> {
  return client.run(
    (harness, id: string) =>
      harness.core
        .withDeviceReadOnly((device) => {
          const groupId = harness.message.groupIdOf(id);
          const utf8 = new TextDecoder();
          const hex = (bytes: Uint8Array) => Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
          return {
            epoch: device.epoch(groupId),
            members: device
              .memberKeys(groupId)
              .map(([identity, key]) => `${utf8.decode(identity)}:${harness.base64url.encode(key)}`)
              .sort(),
            secret: hex(device.exportSecret(groupId, "converged", 32)),
          };
        })
        .catch((error: Error) => error.message),
    chatId,
  );
}

/** Reconciles the chat afresh: "ok", or the failure's service code or class name. */
export function reconcile(client: Client, chatId: string): Promise<string> {
  return client.run(async (harness, id: string) => {
    try {
      await harness.engine.reconcileChat(await harness.engine.getChat(id));
      return "ok";
    } catch (error) {
      const failure = error as Error & { code?: string };
      return failure.code ?? failure.name;
    }
  }, chatId);
}

export const drain = (client: Client) => client.run((harness) => harness.engine.processInbox());

export const chatState = (world: World, chatId: string) =>
  world.control<{ epoch: number; devices: string[]; groupInfoEpoch: number | null }>("GET", `/test/chats/${chatId}`);

async function agreement(world: World, clients: Client[], chatId: string, userIds: string[]) {
  const views = await Promise.all(clients.map((client) => groupView(client, chatId)));
  const registered = (await Promise.all(userIds.map((userId) => world.devicesOf(userId)))).flat().sort();
  const { epoch } = await chatState(world, chatId);
  return { views, registered, epoch };
}

/**
 * Drains every client's inbox until they agree (the re-checks after a drain run in the background),
 * then expects "converged": the same epoch (the service's), exactly the registered devices of the
 * chat's users as members, and the same exported secret.
 */
export async function expectConverged(world: World, clients: Client[], chatId: string, userIds: string[]): Promise<void> {
  let state = await agreement(world, clients, chatId, userIds);
  for (let round = 0; round < 30; round += 1) {
    const [first] = state.views;
    const agreed =
      typeof first === "object" &&
      first.epoch === state.epoch &&
      JSON.stringify(first.members) === JSON.stringify(state.registered) &&
      state.views.every((view) => JSON.stringify(view) === JSON.stringify(first));
    if (agreed) break;
    for (const client of clients) await drain(client).catch(() => undefined);
    await new Promise((resolve) => setTimeout(resolve, 300));
    state = await agreement(world, clients, chatId, userIds);
  }
  const [first] = state.views;
  expect(typeof first === "object" && first.members).toEqual(state.registered);
  for (const view of state.views) expect(view).toEqual({ ...(first as GroupView), epoch: state.epoch });
}

/** The API requests from now on, as "METHOD path". */
export async function requestsFrom(world: World): Promise<() => Promise<string[]>> {
  const start = (await world.service.requests()).length;
  return async () => (await world.service.requests()).slice(start).map(({ method, path }) => `${method} ${path}`);
}

export const count = (requests: string[], request: string) => requests.filter((each) => each === request).length;

export const signatureKeyOf = (client: Client) =>
  client.run((harness) => harness.core.withDeviceReadOnly((device) => harness.base64url.encode(device.signatureKey())));

export const openChatWith = (client: Client, username: string) =>
  client.run(async (harness, name: string) => (await harness.engine.openChatWithUsername(name)).id, username);

export const deregister = (world: World, client: Client) =>
  world.control("POST", "/test/devices/deregister", { deviceId: client.deviceId });

export interface DirectChat {
  alice: Tokens;
  bob: Tokens;
  chatId: string;
  a1: Client;
  b1: Client;
}

/** A converged direct chat of alice's a1 and bob's b1. */
export async function directChat(world: World): Promise<DirectChat> {
  const [alice, bob] = [await world.account("alice"), await world.account("bob")];
  const [a1, b1] = await Promise.all([world.client("a1", alice), world.client("b1", bob)]);
  const chatId = await openChatWith(a1, "bob");
  await expectConverged(world, [a1, b1], chatId, [alice.userId, bob.userId]);
  return { alice, bob, chatId, a1, b1 };
}

/** What the engine asked of the realtime side, in order ("typing <chat id>", "reopen"). */
export const hookCalls = (client: Client) => client.run((harness) => [...harness.hookCalls]);
