// Interoperability with an independent MLS implementation: each side joins the other's groups by
// Welcome and by external commit, processes the other's commits and application messages, and both
// derive the same exporter values.
import { beforeAll, describe, expect, it } from "vitest";

import { initCore } from "../src/index";
import { Member, text } from "./member";
import { moduleBytes } from "./module";
import { bareKeyPackage, Peer } from "./peer";

const groupId = text("interop-group-01");

beforeAll(async () => {
  await initCore(moduleBytes());
});

async function sameSecrets(member: Member, peer: Peer): Promise<void> {
  for (const [label, length] of [
    ["a", 64],
    ["typing", 32],
  ] as const) {
    expect(member.step((d) => d.exportSecret(groupId, label, length))).toEqual(await peer.exportSecret(label, length));
  }
}

async function exchangeMessages(member: Member, peer: Peer): Promise<void> {
  const fromPeer = await peer.encrypt(text(`hello ${member.name}`));
  const got = member.step((d) => d.process(fromPeer));
  expect(got).toEqual({
    kind: "application",
    groupId,
    plaintext: text(`hello ${member.name}`),
    sender: peer.identity,
    senderKey: peer.signatureKey,
  });
  const fromMember = member.step((d) => d.encrypt(groupId, text("hello peer")));
  expect(await peer.process(fromMember)).toEqual(text("hello peer"));
}

describe("the peer in a group the core made", () => {
  it("joins by Welcome, exchanges messages and commits both ways, and derives the same secrets", async () => {
    const alice = new Member("alice");
    const bob = await Peer.create("bob");
    alice.step((d) => d.createGroup(groupId));
    const added = alice.step((d) => d.addMembers(groupId, [bareOf(bob)]));
    expect(alice.step((d) => d.mergePendingCommit(groupId))).toBe(1);
    await bob.join(added.welcome);
    expect(bob.epoch).toBe(1);
    await sameSecrets(alice, bob);
    await exchangeMessages(alice, bob);

    // The peer adds a core device; the core member processes the commit, the new one joins.
    const carol = new Member("carol");
    const carolPackage = carol.step((d) => d.keyPackages(1)[0]!);
    const byBob = await bob.commit([carolPackage]);
    expect(alice.step((d) => d.process(byBob.commit))).toEqual({ kind: "commit", groupId, epoch: 2 });
    expect(carol.step((d) => d.join(byBob.welcome!))).toEqual(groupId);
    expect(carol.identities(groupId)).toEqual(["alice", "bob", "carol"]);
    await sameSecrets(carol, bob);
    await exchangeMessages(carol, bob);

    // A core member removes the peer's fellow member and the peer follows.
    const removal = alice.step((d) => d.removeMembers(groupId, [carol.signatureKey]));
    alice.step((d) => d.mergePendingCommit(groupId));
    expect(await bob.process(removal)).toBeNull();
    expect(bob.epoch).toBe(3);
    await sameSecrets(alice, bob);
    await exchangeMessages(alice, bob);
  });

  it("joins by external commit from the core's GroupInfo", async () => {
    const alice = new Member("alice");
    alice.step((d) => d.createGroup(groupId));
    const dave = await Peer.create("dave");
    const commit = await dave.joinExternal(alice.step((d) => d.groupInfo(groupId)), alice.signingSeed());
    expect(alice.step((d) => d.process(commit))).toEqual({ kind: "commit", groupId, epoch: 1 });
    expect(alice.identities(groupId)).toEqual(["alice", "dave"]);
    await sameSecrets(alice, dave);
    await exchangeMessages(alice, dave);
  });
});

describe("the core in a group the peer made", () => {
  it("joins by Welcome, exchanges messages and commits both ways, and derives the same secrets", async () => {
    const alice = await Peer.create("alice");
    await alice.createGroup(groupId);
    const bob = new Member("bob");
    const added = await alice.commit([bob.step((d) => d.keyPackages(1)[0]!)]);
    expect(bob.step((d) => d.join(added.welcome!))).toEqual(groupId);
    expect(bob.step((d) => d.epoch(groupId))).toBe(1);
    await sameSecrets(bob, alice);
    await exchangeMessages(bob, alice);

    // The core adds a peer member; the peer group follows the core's commit.
    const carol = await Peer.create("carol");
    const byBob = bob.step((d) => d.addMembers(groupId, [bareOf(carol)]));
    expect(bob.step((d) => d.mergePendingCommit(groupId))).toBe(2);
    expect(await alice.process(byBob.commit)).toBeNull();
    await carol.join(byBob.welcome);
    await sameSecrets(bob, alice);
    await sameSecrets(bob, carol);
    await exchangeMessages(bob, carol);

    // The peer removes a member; the core processes it.
    const removal = await alice.commit([], [alice.leafOf(carol.signatureKey)]);
    expect(bob.step((d) => d.process(removal.commit))).toEqual({ kind: "commit", groupId, epoch: 3 });
    expect(bob.identities(groupId)).toEqual(["alice", "bob"]);
    await sameSecrets(bob, alice);
  });

  it("commits the peer's proposals of the epoch by reference, leaving out the one that removes itself", async () => {
    const alice = await Peer.create("alice");
    await alice.createGroup(groupId);
    const bob = new Member("bob");
    const carol = await Peer.create("carol");
    const added = await alice.commit([bob.keyPackage(), bareOf(carol)]);
    bob.step((d) => d.join(added.welcome!));
    await carol.join(added.welcome!);

    const erin = new Member("erin");
    const proposals = [
      await alice.propose({ remove: alice.leafOf(carol.signatureKey) }),
      await alice.propose({ remove: alice.leafOf(bob.signatureKey) }),
      await alice.propose({ add: erin.keyPackage() }),
    ];
    for (const proposal of proposals) {
      expect(bob.step((d) => d.process(proposal))).toEqual({ kind: "proposal", groupId });
    }

    // Bob's commit adds dave by value; the remove of carol and the add of erin go in by reference,
    // the remove of bob himself stays out.
    const dave = await Peer.create("dave");
    const byBob = bob.step((d) => d.addMembers(groupId, [bareOf(dave)]));
    expect(bob.step((d) => d.mergePendingCommit(groupId))).toBe(2);
    expect(await alice.process(byBob.commit)).toBeNull();
    expect(alice.epoch).toBe(2);
    await dave.join(byBob.welcome);
    expect(erin.step((d) => d.join(byBob.welcome))).toEqual(groupId);
    // Removes come first: dave takes carol's leaf, erin the next one.
    expect(bob.identities(groupId)).toEqual(["alice", "bob", "dave", "erin"]);
    expect(erin.identities(groupId)).toEqual(["alice", "bob", "dave", "erin"]);
    for (const peer of [alice, dave]) await sameSecrets(bob, peer);
    await sameSecrets(erin, alice);
    await exchangeMessages(erin, dave);
  });

  it("joins by external commit from the peer's GroupInfo, and rejoins replacing its own leaf", async () => {
    const alice = await Peer.create("alice");
    await alice.createGroup(groupId);
    const bob = new Member("bob");
    for (const epoch of [1, 2]) {
      const info = await alice.groupInfo();
      bob.step((d) => d.forgetGroup(groupId));
      const [joined, commit] = bob.step((d) => d.joinExternal(info));
      expect(joined).toEqual(groupId);
      expect(bob.step((d) => d.epoch(groupId))).toBe(epoch);
      expect(await alice.process(commit)).toBeNull();
      expect(alice.epoch).toBe(epoch);
      // The peer may not refuse a second leaf of one signature key: the core's own list shows one.
      expect(bob.identities(groupId)).toEqual(["alice", "bob"]);
      await sameSecrets(bob, alice);
      await exchangeMessages(bob, alice);
    }
  });
});

function bareOf(peer: Peer): Uint8Array {
  return bareKeyPackage(peer.keyPackage);
}
