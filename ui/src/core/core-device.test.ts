import { beforeAll, expect, test } from "vitest";
import { serveCoreModule } from "../../test/core-module";
import { CoreDevice } from "./core-device";
import { loadCore } from "./load-core";

beforeAll(async () => {
  serveCoreModule();
  await loadCore();
});

test("a device made, restored from its state and used through the wrapper", () => {
  const identity = new TextEncoder().encode("ann");
  const groupId = new Uint8Array(16).fill(7);
  const made = CoreDevice.create(identity);
  made.createGroup(groupId);
  const restored = CoreDevice.restore(made.exportState());
  made.free();
  const plain = (pairs: Uint8Array[][]) => pairs.map((pair) => pair.map((bytes) => Array.from(bytes)));
  expect(plain(restored.memberKeys(groupId))).toEqual(plain([[identity, restored.signatureKey()]]));
  expect(restored.epoch(groupId)).toBe(0);
  expect(restored.exportSecret(groupId, "label", 32)).toHaveLength(32);
  restored.forgetGroup(groupId);
  expect(() => restored.epoch(groupId)).toThrow();
  restored.free();
  expect(() => restored.free()).toThrow("the object has been freed");
});
