// The core loader and a device operation in Chromium, on the test-only core page: the built module
// passes its check under the page security policy, and a device change is in real IndexedDB after
// a reload.
import { afterAll, afterEach, beforeAll, expect, test } from "vitest";
import { startHarness, type Harness } from "./harness-page";

let harness: Harness;

beforeAll(async () => {
  harness = await startHarness("core");
});

afterAll(() => harness?.close());

afterEach(() => {
  expect(harness.watch.violations).toEqual([]);
  expect(harness.watch.errors).toEqual([]);
});

test("the built module passes its integrity check", async () => {
  const outcome = await harness.page.evaluate(async () => {
    const { core } = window.velmorHarness!;
    await Promise.all([core.loadCore(), core.loadCore()]);
    const device = core.CoreDevice.create(new TextEncoder().encode("ann"));
    const key = device.signatureKey().length;
    device.free();
    return key;
  });
  expect(outcome).toBe(32);
});

test("a withDevice change survives a reload", async () => {
  const groupHex = "0b7c2f0e5a1d4c3e9f6a2d8e1b4c7a90";
  await harness.page.evaluate(async (group) => {
    const { core, vault } = window.velmorHarness!;
    await core.loadCore();
    await vault.vault.create("user-1", crypto.getRandomValues(new Uint8Array(32)));
    const device = core.CoreDevice.create(new TextEncoder().encode("user-1"));
    const deviceState = device.exportState();
    device.free();
    await vault.vault.update((contents) => ({ contents: { ...contents, deviceState }, result: undefined }));
    const groupId = Uint8Array.from(group.match(/../g)!, (pair) => Number.parseInt(pair, 16));
    await core.withDevice((held) => {
      held.createGroup(groupId);
      return { result: null, inboxSeq: 17 };
    });
  }, groupHex);

  await harness.open();
  const after = await harness.page.evaluate(async (group) => {
    const { core, vault } = window.velmorHarness!;
    const status = await vault.vault.open("user-1");
    const groupId = Uint8Array.from(group.match(/../g)!, (pair) => Number.parseInt(pair, 16));
    const epoch = await core.withDeviceReadOnly((device) => device.epoch(groupId));
    return { status, epoch, inboxSeq: (await vault.vault.read()).inboxSeq };
  }, groupHex);
  expect(after).toEqual({ status: "unlocked", epoch: 0, inboxSeq: 17 });
});
