// The group methods through the module and the binding: a scenario of several devices, each restored
// before every step, and the refusals with the texts the page sees.
import { beforeAll, describe, expect, it } from "vitest";

import { bindCore, Device, IN_USE } from "../src/index";
import { Member, text } from "./member";
import { instantiateModule, moduleBytes, reentry } from "./module";

const UNKNOWN_GROUP = "unknown chat group";
const UNREADABLE = "message could not be read";
const NO_SUCH_MEMBERS = "no such members";
const BAD_EXPORT = "bad export request";

const groupId = text("0123456789abcdef");
const unknownGroup = text("no-such-group-00");

beforeAll(async () => {
  bindCore(await instantiateModule(await WebAssembly.compile(moduleBytes())));
});

/** alice makes the group and adds bob; both at epoch 1. */
function twoMembers(): { alice: Member; bob: Member } {
  const alice = new Member("alice");
  const bob = new Member("bob");
  alice.step((d) => d.createGroup(groupId));
  const added = alice.step((d) => d.addMembers(groupId, [bob.keyPackage()]));
  expect(alice.step((d) => d.mergePendingCommit(groupId))).toBe(1);
  expect(bob.step((d) => d.join(added.welcome))).toEqual(groupId);
  return { alice, bob };
}

function send(from: Member, plaintext: string): Uint8Array {
  return from.step((d) => d.encrypt(groupId, text(plaintext)));
}

function appended(bytes: Uint8Array): Uint8Array {
  return new Uint8Array([...bytes, 0]);
}

describe("group scenario", () => {
  it("adds by Welcome and carries application messages both ways with their sender", () => {
    const { alice, bob } = twoMembers();
    for (const [from, to] of [
      [alice, bob],
      [bob, alice],
    ] as const) {
      const got = to.step((d) => d.process(send(from, "hi")));
      expect(got).toEqual({
        kind: "application",
        groupId,
        plaintext: text("hi"),
        sender: text(from.name),
        senderKey: from.signatureKey,
      });
      expect(to.step((d) => d.memberKeys(groupId))).toContainEqual([text(from.name), from.signatureKey]);
    }
  });

  it("keeps a pending commit out of the group until merged, and a discarded one for good", () => {
    const { alice, bob } = twoMembers();
    const carol = new Member("carol");
    // Elements of byte-array arguments go through the Uint8Array constructor.
    const package_ = Array.from(carol.keyPackage());
    alice.step((d) => d.addMembers(groupId, [package_]));
    expect(alice.step((d) => d.epoch(groupId))).toBe(1);
    expect(alice.identities(groupId)).toEqual(["alice", "bob"]);
    alice.step((d) => d.discardPendingCommit(groupId));
    expect(alice.step((d) => d.mergePendingCommit(groupId))).toBe(1);
    expect(alice.identities(groupId)).toEqual(["alice", "bob"]);

    const added = alice.step((d) => d.addMembers(groupId, [package_]));
    expect(alice.step((d) => d.mergePendingCommit(groupId))).toBe(2);
    expect(alice.identities(groupId)).toEqual(["alice", "bob", "carol"]);
    expect(bob.step((d) => d.process(added.commit))).toEqual({ kind: "commit", groupId, epoch: 2 });
    expect(bob.step((d) => d.epoch(groupId))).toBe(2);
    carol.step((d) => d.join(added.welcome));
    expect(carol.step((d) => d.memberSignatureKeys(groupId))).toEqual(
      [alice, bob, carol].map((member) => member.signatureKey),
    );
  });

  it("removes other members only, and the removed device is shut out", () => {
    const { alice, bob } = twoMembers();
    for (const keys of [[alice.signatureKey], [new Uint8Array(32).fill(7)], []]) {
      expect(() => alice.step((d) => d.removeMembers(groupId, keys))).toThrow(NO_SUCH_MEMBERS);
    }
    const commit = alice.step((d) => d.removeMembers(groupId, [alice.signatureKey, bob.signatureKey]));
    expect(alice.step((d) => d.mergePendingCommit(groupId))).toBe(2);
    expect(alice.identities(groupId)).toEqual(["alice"]);
    expect(bob.step((d) => d.process(commit))).toEqual({ kind: "commit", groupId, epoch: 2 });
    expect(bob.step((d) => d.epoch(groupId))).toBe(2);
    expect(bob.step((d) => d.memberKeys(groupId))).toEqual([[text("alice"), alice.signatureKey]]);
    expect(() => bob.step((d) => d.mergePendingCommit(groupId))).toThrow();
    expect(() => bob.step((d) => d.encrypt(groupId, text("x")))).toThrow();
  });

  it("joins by external commit at the new epoch at once, and again after forgetting", () => {
    const { alice, bob } = twoMembers();
    const info = alice.step((d) => d.groupInfo(groupId));
    expect(() => bob.step((d) => d.joinExternal(info))).toThrow(UNREADABLE);

    bob.step((d) => d.forgetGroup(groupId));
    const [joined, commit] = bob.step((d) => d.joinExternal(info));
    expect(joined).toEqual(groupId);
    expect(bob.step((d) => d.epoch(groupId))).toBe(2);
    expect(bob.step((d) => d.mergePendingCommit(groupId))).toBe(2);
    expect(alice.step((d) => d.process(commit))).toEqual({ kind: "commit", groupId, epoch: 2 });
    expect(alice.identities(groupId)).toEqual(["alice", "bob"]);
    expect(alice.step((d) => d.exportSecret(groupId, "a", 64))).toEqual(bob.step((d) => d.exportSecret(groupId, "a", 64)));
    expect(alice.step((d) => d.process(send(bob, "back"))).kind).toBe("application");
  });

  it("forgets an unknown group without complaint", () => {
    const alice = new Member("alice");
    alice.step((d) => d.forgetGroup(unknownGroup));
    expect(() => alice.step((d) => d.epoch(unknownGroup))).toThrow(UNKNOWN_GROUP);
  });

  it("names a key package's owner", () => {
    const alice = new Member("alice");
    const carol = new Member("carol");
    expect(alice.step((d) => d.keyPackageOwner(carol.keyPackage()))).toEqual([text("carol"), carol.signatureKey]);
  });

  it("takes the device exclusively for a group operation", () => {
    const device = Device.create(text("alice"));
    try {
      let reentered: unknown = null;
      reentry.duringRandom = () => {
        try {
          device.epoch(groupId);
        } catch (error) {
          reentered = error;
        }
      };
      device.createGroup(groupId);
      expect(reentered).toEqual(new Error(IN_USE));
      expect(device.epoch(groupId)).toBe(0);
    } finally {
      device.free();
    }
  });
});

describe("refusals", () => {
  let alice: Member;
  let bob: Member;
  let message: Uint8Array;
  beforeAll(() => {
    ({ alice, bob } = twoMembers());
    message = send(bob, "x");
  });
  const cases: [string, (d: Device) => unknown, string][] = [
    ["process of a Welcome", (d) => d.process(bob.step((b) => b.addMembers(groupId, [new Member("c").keyPackage()])).welcome), UNREADABLE],
    ["process of a GroupInfo", (d) => d.process(d.groupInfo(groupId)), UNREADABLE],
    ["process of a KeyPackage message", (d) => d.process(new Uint8Array([0, 1, 0, 5, ...bob.keyPackage()])), UNREADABLE],
    ["process of random bytes", (d) => d.process(new Uint8Array(48).fill(0x5a)), UNREADABLE],
    ["process with a byte appended", (d) => d.process(appended(message)), UNREADABLE],
    ["process for another group", (d) => {
      const eve = new Member("eve");
      eve.step((e) => e.createGroup(unknownGroup));
      return d.process(eve.step((e) => e.encrypt(unknownGroup, text("x"))));
    }, UNKNOWN_GROUP],
    ["join of a GroupInfo", (d) => d.join(d.groupInfo(groupId)), UNREADABLE],
    ["joinExternal of an application message", (d) => d.joinExternal(message), UNREADABLE],
    ["keyPackageOwner with a byte appended", (d) => d.keyPackageOwner(appended(bob.keyPackage())), UNREADABLE],
    ["addMembers with a byte appended", (d) => d.addMembers(groupId, [appended(bob.keyPackage())]), UNREADABLE],
    ["exportSecret with an empty label", (d) => d.exportSecret(unknownGroup, "", 16), BAD_EXPORT],
    ["exportSecret with a 65-byte label", (d) => d.exportSecret(unknownGroup, "a".repeat(65), 16), BAD_EXPORT],
    ["exportSecret of length 0", (d) => d.exportSecret(unknownGroup, "a", 0), BAD_EXPORT],
    ["exportSecret of length 65", (d) => d.exportSecret(unknownGroup, "a", 65), BAD_EXPORT],
    ["exportSecret of a negative length", (d) => d.exportSecret(unknownGroup, "a", -1), BAD_EXPORT],
    ["exportSecret of an unknown group", (d) => d.exportSecret(unknownGroup, "a", 64), UNKNOWN_GROUP],
    ["epoch of an unknown group", (d) => d.epoch(unknownGroup), UNKNOWN_GROUP],
    ["memberKeys of an unknown group", (d) => d.memberKeys(unknownGroup), UNKNOWN_GROUP],
    ["encrypt to an unknown group", (d) => d.encrypt(unknownGroup, text("x")), UNKNOWN_GROUP],
    ["groupInfo of an unknown group", (d) => d.groupInfo(unknownGroup), UNKNOWN_GROUP],
    ["removeMembers of an unknown group", (d) => d.removeMembers(unknownGroup, [bob.signatureKey]), UNKNOWN_GROUP],
    ["mergePendingCommit of an unknown group", (d) => d.mergePendingCommit(unknownGroup), UNKNOWN_GROUP],
  ];

  it.each(cases)("%s fails with its text and changes nothing", (_name, call, expected) => {
    const before = alice.state;
    const device = Device.restore(before);
    try {
      expect(() => call(device)).toThrow(new Error(expected));
      expect(device.exportState()).toEqual(before);
    } finally {
      device.free();
    }
  });

  it("a valid 64-byte export is the same for every member", () => {
    const secret = alice.step((d) => d.exportSecret(groupId, "a", 64));
    expect(secret.length).toBe(64);
    expect(bob.step((d) => d.exportSecret(groupId, "a", 64))).toEqual(secret);
  });
});
