// The inbox loop on the built core, the real vault and the local service: an item counts only once
// its vault write is done, so a failing write or a device state that does not restore ends the run
// with the inbox position and the acknowledgement unmoved.
import { beforeAll, beforeEach, expect, test, vi } from "vitest";
import { serveCoreModule } from "../../test/core-module";
import { useLocalService } from "../../test/local-service";
import { apiClient } from "../api/client";
import { loadCore, setUpDevice } from "../core";
import type { Vault } from "../vault";
import { makeVault } from "../vault/testing/vault-fixture";
import { openDirectChat } from "./chats";
import { startMessaging } from "./identities";
import { processInbox } from "./inbox";
import { startPersona, type Persona } from "./personas";
import { resetEngine } from "./reset";

const local = useLocalService();
let vault: Vault;
let alice: { userId: string; accessToken: string };

beforeAll(async () => {
  serveCoreModule();
  await loadCore();
});

beforeEach(async () => {
  alice = await local.service.signIn("alice", local.shell);
  ({ vault } = makeVault());
  await vault.create(alice.userId, new Uint8Array(32).fill(1));
  const { deviceId } = await setUpDevice(vault, alice.userId, apiClient(), 1, 1);
  resetEngine();
  startMessaging({ userId: alice.userId, deviceId }, vault);
});

/** Two "clear" items for alice's device: bob, who has no device, clears their chat for everyone twice. */
async function twoItems(): Promise<void> {
  const bob = await local.service.account("bob");
  const chat = await openDirectChat(bob.userId);
  for (let i = 0; i < 2; i += 1) {
    await local.service.call("POST", "/v1/messages/clear", { chatId: chat.id, forEveryone: true }, bob.accessToken);
  }
  local.service.sent.length = 0;
}

const acks = () => local.service.sent.filter((request) => request.path === "/v1/messages/inbox/ack").map((request) => request.body);
const waiting = async () =>
  (await local.service.call<{ items: unknown[] }>("GET", "/v1/messages/inbox", undefined, alice.accessToken)).items.length;

test.each([
  [
    "the vault write fails",
    async () => {
      const write = vi.spyOn(vault, "write").mockRejectedValue(new Error("disk full"));
      return () => write.mockRestore();
    },
    "disk full",
  ],
  [
    "the saved device state does not restore",
    async () => {
      const { deviceState } = await vault.read();
      await vault.update((contents) => ({ contents: { ...contents, deviceState: new Uint8Array([9, 9, 9]) }, result: null }));
      return () => vault.update((contents) => ({ contents: { ...contents, deviceState }, result: null }));
    },
    "saved state is damaged or from an unknown version",
  ],
])("when %s the run fails with nothing moved, and the next run takes the items", async (_what, breakIt, failure) => {
  await twoItems();
  const repair = await breakIt();
  await expect(processInbox()).rejects.toThrow(failure);
  await repair();
  expect((await vault.read()).inboxSeq).toBe(0);
  expect(acks()).toEqual([]);
  expect(await waiting()).toBe(2);

  await processInbox();
  expect((await vault.read()).inboxSeq).toBe(2);
  expect(acks()).toEqual([{ upTo: 2 }]);
  expect(await waiting()).toBe(0);
});

test("calls during a run share it and make one more pass; each pass takes the main inbox, then the personas", async () => {
  await local.service.account("bob");
  const persona = await local.service.call<Persona>("POST", "/v1/anonymous", { username: "bob" }, alice.accessToken);
  expect(await startPersona(persona)).toBe(true);
  const logged = (await local.service.call<unknown[]>("GET", "/test/requests")).length;

  const run = processInbox();
  expect(processInbox()).toBe(run);
  expect(processInbox()).toBe(run);
  await run;
  const requests = (await local.service.call<Array<{ path: string; persona: string | null }>>("GET", "/test/requests")).slice(logged);
  const inboxes = requests.filter((request) => request.path === "/v1/messages/inbox").map((request) => request.persona);
  expect(inboxes).toEqual([null, persona.id, null, persona.id]);

  const next = processInbox();
  expect(next).not.toBe(run);
  await next;
});
