// Splitting a saved state into its key packages and the rest, and joining them again.
import { beforeAll, describe, expect, it } from "vitest";

import { bindCore, Device, joinSavedState, splitSavedState } from "../src/index";
import { Member, text } from "./member";
import { instantiateModule, moduleBytes } from "./module";
import { savedEntries } from "./saved-state";

const DAMAGED = "saved state is damaged or from an unknown version";
const groupId = text("0123456789abcdef");
const kinds = (state: Uint8Array) => new Set(savedEntries(state).map(([key]) => new TextDecoder().decode(key.subarray(0, key.indexOf(0)))));

beforeAll(async () => {
  bindCore(await instantiateModule(await WebAssembly.compile(moduleBytes())));
});

/** bob with 5 published packages and a group of his own, so both parts hold entries. */
function bobWithPackages(): { bob: Member; packages: Uint8Array[] } {
  const bob = new Member("bob");
  const packages = bob.step((d) => d.keyPackages(5));
  bob.step((d) => d.createGroup(text("fedcba9876543210")));
  return { bob, packages };
}

describe("saved state parts", () => {
  it("keeps the key packages apart, and the joined parts restore to the same device", () => {
    const { bob } = bobWithPackages();
    const { rest, keyPackages } = splitSavedState(bob.state);
    expect(kinds(rest).has("key_package")).toBe(false);
    expect([...kinds(rest)]).toEqual(expect.arrayContaining(["signature_key_pair", "group.state"]));
    expect(new DataView(keyPackages.buffer, keyPackages.byteOffset).getUint32(0)).toBe(5);
    expect(rest.length + keyPackages.length).toBe(bob.state.length + 4);
    const joined = joinSavedState({ rest, keyPackages });
    expect(joined).toEqual(bob.state);
    const device = Device.restore(joined);
    try {
      expect(device.exportState()).toEqual(bob.state);
    } finally {
      device.free();
    }
  });

  it("a Welcome opens on the joined parts, and the rest alone restores without the packages", () => {
    const { bob, packages } = bobWithPackages();
    const alice = new Member("alice");
    alice.step((d) => d.createGroup(groupId));
    const added = alice.step((d) => d.addMembers(groupId, [packages[2]!]));
    const parts = splitSavedState(bob.state);
    const alone = Device.restore(parts.rest);
    try {
      expect(() => alone.join(added.welcome)).toThrow();
    } finally {
      alone.free();
    }
    const joined = Device.restore(joinSavedState(parts));
    try {
      expect(joined.join(added.welcome)).toEqual(groupId);
      // the consumed package leaves its part
      expect(new DataView(splitSavedState(joined.exportState()).keyPackages.buffer).getUint32(0)).toBe(4);
    } finally {
      joined.free();
    }
  });

  it("answers an empty part for a device without packages and joins an empty part as none", () => {
    const fresh = new Member("carol");
    const { rest, keyPackages } = splitSavedState(fresh.state);
    expect(Array.from(keyPackages)).toEqual([0, 0, 0, 0]);
    expect(rest).toEqual(fresh.state);
    expect(joinSavedState({ rest, keyPackages: new Uint8Array() })).toBe(rest);
  });

  it.each([
    ["empty bytes", () => new Uint8Array()],
    ["another version", (state: Uint8Array) => Uint8Array.of(2, ...state.subarray(1))],
    ["a byte appended", (state: Uint8Array) => Uint8Array.of(...state, 0)],
    ["a cut entry", (state: Uint8Array) => state.subarray(0, state.length - 3)],
  ])("refuses %s as damaged", (_name, damage) => {
    const { bob } = bobWithPackages();
    expect(() => splitSavedState(damage(bob.state))).toThrow(DAMAGED);
    const { keyPackages } = splitSavedState(bob.state);
    expect(() => joinSavedState({ rest: damage(bob.state), keyPackages })).toThrow(DAMAGED);
  });

  it("refuses a damaged key-package part", () => {
    const { rest, keyPackages } = splitSavedState(bobWithPackages().bob.state);
    expect(() => joinSavedState({ rest, keyPackages: keyPackages.subarray(0, keyPackages.length - 1) })).toThrow(DAMAGED);
    expect(() => joinSavedState({ rest, keyPackages: Uint8Array.of(...keyPackages, 0) })).toThrow(DAMAGED);
  });
});
