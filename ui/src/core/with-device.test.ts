// Device operations on the built core module, over the real vault on fake IndexedDB.
import { beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { serveCoreModule } from "../../test/core-module";
import { PersonaVault, type Vault, type VaultContents } from "../vault";
import { databaseNames, makeVault, USER } from "../vault/testing/vault-fixture";
import { CoreDevice } from "./core-device";
import { loadCore } from "./load-core";
import { DeviceOperationAborted, withDevice, withDeviceReadOnly, withDeviceSteps, type DeviceStep } from "./with-device";

const GROUP = new Uint8Array(16).fill(3);
const PERSONA = "persona-1";
const bytes = (data: Uint8Array | null) => (data ? Array.from(data) : null);

let vault: Vault;

function freshState(identity = USER): Uint8Array {
  const device = CoreDevice.create(new TextEncoder().encode(identity));
  try {
    return device.exportState();
  } finally {
    device.free();
  }
}

async function seed(change: (contents: VaultContents) => VaultContents): Promise<void> {
  await vault.update((contents) => ({ contents: change(contents), result: undefined }));
}

const epochIn = (contents: VaultContents) =>
  withDeviceReadOnly((device) => device.epoch(GROUP), stubVault(contents));

/** A read-only view of given contents, for looking into a saved state. */
function stubVault(contents: VaultContents) {
  return {
    read: async () => contents,
    write: async () => {
      throw new Error("read only");
    },
    update: async () => {
      throw new Error("read only");
    },
  };
}

/** A promise and the function that resolves it. */
function gate() {
  let open = () => {};
  const opened = new Promise<void>((resolve) => (open = resolve));
  return { open, opened };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 10));

/** A running operation that creates the group once released; it holds the write lock until then. */
async function heldGroupCreation() {
  const held = gate();
  const running = withDevice(async (device) => {
    await held.opened;
    device.createGroup(GROUP);
    return { result: null };
  }, vault);
  await settle();
  return { running, release: held.open };
}

beforeAll(async () => {
  serveCoreModule();
  await loadCore();
});

beforeEach(async () => {
  ({ vault } = makeVault());
  await vault.create(USER, new Uint8Array(32).fill(1));
  await seed((contents) => ({ ...contents, deviceState: freshState(), inboxSeq: 5 }));
});

describe("withDevice", () => {
  test.each<[string, (device: CoreDevice, contents: VaultContents) => { result: string; inboxSeq?: number }, number]>([
    ["a returned inboxSeq is saved", () => ({ result: "done", inboxSeq: 17 }), 17],
    ["without one the stored value stays", () => ({ result: "done" }), 5],
    [
      "a change made to the contents' inboxSeq itself is not saved",
      (_device, contents) => {
        contents.inboxSeq = 99;
        return { result: "done" };
      },
      5,
    ],
  ])("%s", async (_, operation, inboxSeq) => {
    expect(await withDevice(operation, vault)).toBe("done");
    expect((await vault.read()).inboxSeq).toBe(inboxSeq);
  });

  test("a throw after createGroup keeps the group and the contents' changes; inboxSeq does not move", async () => {
    const failure = new Error("upload failed");
    const attempt = withDevice(async (device, contents) => {
      device.createGroup(GROUP);
      contents.pendingArchive.push({ chatId: "c", messageId: "m", blob: "b" });
      await Promise.resolve();
      throw failure;
    }, vault);
    await expect(attempt).rejects.toBe(failure);
    const saved = await vault.read();
    expect(saved.inboxSeq).toBe(5);
    expect(saved.pendingArchive).toEqual([{ chatId: "c", messageId: "m", blob: "b" }]);
    expect(await epochIn(saved)).toBe(0);
  });

  test("an aborted operation writes nothing back and the abort reaches the caller", async () => {
    const before = await vault.read();
    const abort = new DeviceOperationAborted("key refresh failed");
    const attempt = withDevice((device, contents) => {
      device.createGroup(GROUP);
      contents.drafts.x = "draft";
      throw abort;
    }, vault);
    await expect(attempt).rejects.toBe(abort);
    const after = await vault.read();
    expect(bytes(after.deviceState)).toEqual(bytes(before.deviceState));
    expect(after.drafts).toEqual({});
  });

  test("a damaged state fails with the core's text and nothing is written", async () => {
    await seed((contents) => ({ ...contents, deviceState: new Uint8Array([1, 2, 3]) }));
    let ran = false;
    const attempt = withDevice(() => {
      ran = true;
      return { result: null };
    }, vault);
    await expect(attempt).rejects.toThrow("saved state is damaged or from an unknown version");
    expect(ran).toBe(false);
    expect(bytes((await vault.read()).deviceState)).toEqual([1, 2, 3]);
  });

  test("without a saved state both uses fail with device not set up", async () => {
    await seed((contents) => ({ ...contents, deviceState: null }));
    await expect(withDevice(() => ({ result: null }), vault)).rejects.toThrow("device not set up");
    await expect(withDeviceReadOnly(() => null, vault)).rejects.toThrow("device not set up");
  });

  test("a persona's view changes only its record", async () => {
    await seed((contents) => ({ ...contents, personas: { [PERSONA]: { ...contents, deviceState: freshState(PERSONA), inboxSeq: 2 } } }));
    const mainBefore = await vault.read();
    const persona = new PersonaVault(PERSONA, vault);
    await withDevice((device) => {
      device.createGroup(GROUP);
      return { result: null, inboxSeq: 3 };
    }, persona);
    const mainAfter = await vault.read();
    expect(bytes(mainAfter.deviceState)).toEqual(bytes(mainBefore.deviceState));
    expect(mainAfter.inboxSeq).toBe(5);
    const personaAfter = await persona.read();
    expect(personaAfter.inboxSeq).toBe(3);
    expect(await epochIn(personaAfter)).toBe(0);
    await expect(epochIn(mainAfter)).rejects.toThrow();
  });

  test("operations run one at a time, each on the state the one before saved", async () => {
    const order: string[] = [];
    const first = gate();
    const one = withDevice(async (device) => {
      order.push("one starts");
      await first.opened;
      device.createGroup(GROUP);
      order.push("one ends");
      return { result: null };
    }, vault);
    const two = withDevice((device) => {
      order.push("two starts");
      return { result: device.epoch(GROUP) };
    }, vault);
    await settle();
    first.open();
    await one;
    expect(await two).toBe(0);
    expect(order).toEqual(["one starts", "one ends", "two starts"]);
  });

  test("an operation in flight when the vault locks still writes its state back", async () => {
    await vault.setPasscode("1234");
    const { running, release } = await heldGroupCreation();
    const locking = vault.lock();
    release();
    await running;
    await locking;
    expect(vault.status).toBe("locked");
    await vault.unlock("1234");
    expect(await epochIn(await vault.read())).toBe(0);
  });

  test("an operation in flight during a wipe writes nothing and fails", async () => {
    const { running, release } = await heldGroupCreation();
    await vault.wipe();
    release();
    await expect(running).rejects.toThrow("vault: locked");
    expect(await databaseNames()).not.toContain("tarnwick-vault");
  });
});

describe("withDeviceSteps", () => {
  type Item = { seq: number; draft: string; then?: "fail" | "abort" };
  const failure = new Error("service refused");
  const abort = new DeviceOperationAborted("key refresh failed");
  /** Item 6 makes the group; each item notes its draft and moves inboxSeq to its seq unless it fails. */
  const step: DeviceStep<Item, string> = async (device, contents, item) => {
    if (item.seq === 6) device.createGroup(GROUP);
    contents.drafts[item.draft] = "x";
    await Promise.resolve();
    if (item.then === "fail") throw failure;
    if (item.then === "abort") throw abort;
    return { result: item.draft, inboxSeq: item.seq };
  };
  const items = (...drafts: Array<[string, Item["then"]?]>): Item[] =>
    drafts.map(([draft, then], at) => ({ seq: 6 + at, draft, ...(then && { then }) }));

  test.each<[string, Item[], object, string[], number, string[], boolean]>([
    ["every item done: one write", items(["a"], ["b"], ["c"]), { failed: false }, ["a", "b", "c"], 8, ["a", "b", "c"], true],
    [
      "a failing item keeps its changes, not its inboxSeq, and ends the run",
      items(["a"], ["b", "fail"], ["c"]),
      { failed: true, failure },
      ["a"],
      6,
      ["a", "b"],
      true,
    ],
    [
      "an aborted item writes nothing of the run",
      items(["a"], ["b", "abort"], ["c"]),
      { failed: true, failure: abort },
      [],
      5,
      [],
      false,
    ],
    ["an aborted first item writes nothing", items(["a", "abort"], ["b"]), { failed: true, failure: abort }, [], 5, [], false],
  ])("%s", async (_, run, outcome, results, inboxSeq, drafts, grouped) => {
    const write = vi.spyOn(vault, "write");
    expect(await withDeviceSteps(run, step, vault)).toEqual({ ...outcome, results });
    expect(write).toHaveBeenCalledTimes(drafts.length === 0 ? 0 : 1);
    const saved = await vault.read();
    expect(saved.inboxSeq).toBe(inboxSeq);
    expect(Object.keys(saved.drafts)).toEqual(drafts);
    if (grouped) expect(await epochIn(saved)).toBe(0);
    else await expect(epochIn(saved)).rejects.toThrow();
  });

  test.each<[string, number, string[], number, string[]]>([
    ["the write-back and the save after it failing count nothing as done", 2, [], 5, []],
    ["a failed write-back counts as the last item's failure, the state kept", 1, ["a"], 6, ["a", "b"]],
  ])("%s", async (_, failures, results, inboxSeq, drafts) => {
    const write = vi.spyOn(vault, "write");
    for (let n = 0; n < failures; n += 1) write.mockRejectedValueOnce(new Error("disk full"));
    const outcome = await withDeviceSteps(items(["a"], ["b"]), step, vault);
    expect(outcome).toEqual({ results, failed: true, failure: new Error("disk full") });
    vi.restoreAllMocks();
    const saved = await vault.read();
    expect(saved.inboxSeq).toBe(inboxSeq);
    expect(Object.keys(saved.drafts)).toEqual(drafts);
  });

  test("a use that asks for the lock during an item runs once that item is written", async () => {
    let other: Promise<number> | undefined;
    const asking: DeviceStep<Item, string> = async (device, contents, item) => {
      if (item.seq === 7) {
        other = withDevice((_device, seen) => ({ result: seen.inboxSeq }), vault);
        await new Promise((resolve) => setTimeout(resolve, 10)); // a step long enough for the next question
      }
      return step(device, contents, item);
    };
    const outcome = await withDeviceSteps(items(["a"], ["b"], ["c"]), asking, vault);
    expect(outcome).toEqual({ failed: false, results: ["a", "b"] });
    expect(await other).toBe(7);
    expect(Object.keys((await vault.read()).drafts)).toEqual(["a", "b"]);
  });
});

describe("withDeviceReadOnly", () => {
  test("exportSecret returns the secret and leaves the saved bytes equal", async () => {
    await withDevice((device) => {
      device.createGroup(GROUP);
      return { result: null };
    }, vault);
    const before = bytes((await vault.read()).deviceState);
    const secret = await withDeviceReadOnly((device) => device.exportSecret(GROUP, "typing", 32), vault);
    expect(secret).toHaveLength(32);
    expect(bytes((await vault.read()).deviceState)).toEqual(before);
  });

  test("a throwing operation's failure passes through", async () => {
    await expect(withDeviceReadOnly((device) => device.epoch(GROUP), vault)).rejects.toThrow();
  });
});
