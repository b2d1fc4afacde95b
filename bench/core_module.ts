// The module half of bench/core: the Device's group operations in the WebAssembly module under
// Node (through the page binding) and the same operations on the independent implementation the
// interoperability tests use. Prints one JSON object: {"wasm": {...}, "peer": {...}}, operation name to
// median microseconds per call.
//
//   vite-node bench/core_module.ts <tw_core.wasm>     (run by bench/core from core/js)
import { readFileSync } from "node:fs";

import {
  createApplicationMessage,
  createCommit,
  createGroup,
  decodeGroupState,
  defaultCapabilities,
  defaultLifetime,
  emptyPskIndex,
  encodeGroupState,
  generateKeyPackage,
  getCiphersuiteFromName,
  getCiphersuiteImpl,
  joinGroup,
  processPrivateMessage,
  type ClientState,
  type KeyPackage,
  type PrivateKeyPackage,
  type Proposal,
} from "ts-mls";

import { Device, initCore } from "../core/js/src/index";

type Figures = Record<string, number>;

/**
 * Median microseconds per call of `timed` over at least 5 calls and 300 ms, after a warm-up of at least
 * one call and 100 ms (so that the engine's optimising tier has taken over). The median, as natively:
 * on a shared machine a call now and then waits for a core, which would swing a mean.
 */
async function timeUs(timed: () => unknown, setup: () => unknown = () => {}, minimumCalls = 5): Promise<number> {
  for (let warm = 0, started = performance.now(); warm < 1 || performance.now() - started < 100; warm++) {
    await setup();
    await timed();
  }
  const calls: number[] = [];
  let total = 0;
  while (calls.length < minimumCalls || total < 300) {
    await setup();
    const start = performance.now();
    await timed();
    const took = performance.now() - start;
    total += took;
    calls.push(took);
  }
  calls.sort((a, b) => a - b);
  const middle = Math.floor(calls.length / 2);
  return (calls.length % 2 === 1 ? calls[middle]! : (calls[middle - 1]! + calls[middle]!) / 2) * 1000;
}

const text = (value: string) => new TextEncoder().encode(value);
function groupId(index: number): Uint8Array {
  const id = new Uint8Array(16);
  id[0] = index >> 8;
  id[1] = index & 0xff;
  return id;
}
const kib = new Uint8Array(1024).fill(0x78);

/** One key package of each of `count` new devices, named prefix0, prefix1, ... */
function memberKeyPackages(prefix: string, count: number): Uint8Array[] {
  return Array.from({ length: count }, (_, i) => {
    const member = Device.create(text(`${prefix}${i}`));
    const [package_] = member.keyPackages(1);
    member.free();
    return package_!;
  });
}

async function moduleFigures(): Promise<Figures> {
  const figures: Figures = {};
  const alice = Device.create(text("alice"));
  const bob = Device.create(text("bob"));
  const hundred = memberKeyPackages("m", 100);

  let next = 1000;
  figures["createGroup"] = await timeUs(() => alice.createGroup(groupId(next++)));

  const group = groupId(0);
  alice.createGroup(group);
  for (const count of [1, 10, 100]) {
    const adds = hundred.slice(0, count);
    figures[`addMembers ${count}`] = await timeUs(
      () => alice.addMembers(group, adds),
      () => alice.discardPendingCommit(group),
    );
  }

  alice.discardPendingCommit(group);

  // The cost with the tree: 100 additions to a group of 100, and their commit processed by a member.
  const large = groupId(1);
  const carol = Device.create(text("carol"));
  alice.createGroup(large);
  carol.join(alice.addMembers(large, [...hundred.slice(0, 98), ...carol.keyPackages(1)]).welcome);
  alice.mergePendingCommit(large);
  const second = memberKeyPackages("n", 100);
  figures["addMembers 100 to a group of 100"] = await timeUs(
    () => alice.addMembers(large, second),
    () => alice.discardPendingCommit(large),
  );
  alice.discardPendingCommit(large);
  const { commit } = alice.addMembers(large, second);
  const memberState = carol.exportState();
  let member: Device | undefined;
  figures["process that commit, by a member"] = await timeUs(
    () => member!.process(commit),
    () => {
      member?.free();
      member = Device.restore(memberState);
    },
  );
  member!.free();

  const added = alice.addMembers(group, bob.keyPackages(1));
  alice.mergePendingCommit(group);
  bob.join(added.welcome);
  const messages: Uint8Array[] = [];
  figures["encrypt 1 KiB"] = await timeUs(() => messages.push(alice.encrypt(group, kib)));
  let read = 0;
  figures["process 1 KiB"] = await timeUs(() => {
    if (read === messages.length) messages.push(alice.encrypt(group, kib));
    bob.process(messages[read++]!);
  });

  const holder = Device.create(text("holder"));
  for (let i = 0; i < 50; i++) holder.createGroup(groupId(5000 + i));
  const state = holder.exportState();
  figures["restore + exportState, 50 groups"] = await timeUs(() => {
    const device = Device.restore(state);
    device.exportState();
    device.free();
  });
  for (const device of [alice, bob, carol, holder]) device.free();
  return figures;
}

async function peerFigures(): Promise<Figures> {
  const cs = await getCiphersuiteImpl(getCiphersuiteFromName("MLS_128_DHKEMX25519_AES128GCM_SHA256_Ed25519"));
  const keyPackage = (name: string) =>
    generateKeyPackage({ credentialType: "basic", identity: text(name) }, defaultCapabilities(), defaultLifetime, [], cs);
  const figures: Figures = {};
  const alice = await keyPackage("alice");
  const bob = await keyPackage("bob");
  const packages = async (prefix: string, count: number) => {
    const made: KeyPackage[] = [];
    for (let i = 0; i < count; i++) made.push((await keyPackage(`${prefix}${i}`)).publicPackage);
    return made;
  };
  const addsOf = (keyPackages: KeyPackage[]) =>
    keyPackages.map((package_): Proposal => ({ proposalType: "add", add: { keyPackage: package_ } }));
  const hundred = await packages("m", 100);

  let next = 1000;
  const create = (id: Uint8Array, own: { publicPackage: KeyPackage; privatePackage: PrivateKeyPackage }) =>
    createGroup(id, own.publicPackage, own.privatePackage, [], cs);
  figures["createGroup"] = await timeUs(() => create(groupId(next++), alice));

  let state: ClientState = await create(groupId(0), alice);
  for (const count of [1, 10, 100]) {
    const proposals = addsOf(hundred.slice(0, count));
    // States are immutable: every commit starts from the same one, as after a discard.
    figures[`addMembers ${count}`] = await timeUs(() =>
      createCommit({ state, cipherSuite: cs }, { extraProposals: proposals, ratchetTreeExtension: true }),
    );
  }


  const carol = await keyPackage("carol");
  const founded = await createCommit(
    { state: await create(groupId(1), alice), cipherSuite: cs },
    { extraProposals: addsOf([...hundred.slice(0, 98), carol.publicPackage]), ratchetTreeExtension: true },
  );
  const carolState = await joinGroup(founded.welcome!, carol.publicPackage, carol.privatePackage, emptyPskIndex, cs);
  const second = addsOf(await packages("n", 100));
  figures["addMembers 100 to a group of 100"] = await timeUs(() =>
    createCommit({ state: founded.newState, cipherSuite: cs }, { extraProposals: second, ratchetTreeExtension: true }),
  );
  const { commit } = await createCommit(
    { state: founded.newState, cipherSuite: cs },
    { extraProposals: second, ratchetTreeExtension: true },
  );
  if (commit.wireformat !== "mls_private_message") throw new Error("the peer's commit is not a PrivateMessage");
  figures["process that commit, by a member"] = await timeUs(() =>
    processPrivateMessage(carolState, commit.privateMessage, emptyPskIndex, cs),
  );

  const added = await createCommit(
    { state, cipherSuite: cs },
    { extraProposals: [{ proposalType: "add", add: { keyPackage: bob.publicPackage } }], ratchetTreeExtension: true },
  );
  state = added.newState;
  let bobState = await joinGroup(added.welcome!, bob.publicPackage, bob.privatePackage, emptyPskIndex, cs);
  const messages: Awaited<ReturnType<typeof createApplicationMessage>>["privateMessage"][] = [];
  const encrypt = async () => {
    const made = await createApplicationMessage(state, kib, cs);
    state = made.newState;
    messages.push(made.privateMessage);
  };
  figures["encrypt 1 KiB"] = await timeUs(encrypt);
  let read = 0;
  figures["process 1 KiB"] = await timeUs(async () => {
    if (read === messages.length) await encrypt();
    bobState = (await processPrivateMessage(bobState, messages[read++]!, emptyPskIndex, cs)).newState;
  });

  const groups: ClientState[] = [];
  for (let i = 0; i < 50; i++) groups.push(await create(groupId(5000 + i), alice));
  const encoded = groups.map((group) => encodeGroupState(group));
  figures["restore + exportState, 50 groups"] = await timeUs(() => {
    for (const bytes of encoded) encodeGroupState(decodeGroupState(bytes, 0)![0]);
  });
  return figures;
}

const wasmFile = process.argv[2];
if (!wasmFile) throw new Error("usage: core_module.ts <tw_core.wasm>");
await initCore(readFileSync(wasmFile));
console.log(JSON.stringify({ wasm: await moduleFigures(), peer: await peerFigures() }));
