// The page class over the module's Device: every method calls one export. Bytes are copied in
// and out; a failing call throws an Error whose message is the core's text.
import { encodeList, readList, readNumber, readU32, takeResult, withBytes } from "./abi";
import { boundCore } from "./core";
import type { CoreExports } from "./exports";
import { processResultOf, type AddedMembers, type MemberKey, type ProcessResult } from "./results";

/** A byte-array argument's elements, each converted with the Uint8Array constructor. */
export type ByteArrays = readonly ArrayLike<number>[];

const encoder = new TextEncoder();

function toList(items: ByteArrays): Uint8Array {
  return encodeList(items.map((item) => new Uint8Array(item)));
}

function pairsOf(items: Uint8Array[]): MemberKey[] {
  const pairs: MemberKey[] = [];
  for (let i = 0; i + 1 < items.length; i += 2) pairs.push([items[i]!, items[i + 1]!]);
  return pairs;
}

/** Thrown by every call on a freed Device, including a second free. */
export const FREED_OBJECT = "the object has been freed";
/** The module's texts for a call that overlaps an exclusive one, and for a free during a call. */
export const IN_USE = "the object is in use by another call";
export const STILL_IN_USE = "the object cannot be freed while a call is using it";

interface Held {
  core: CoreExports;
  handle: number;
}

// A Device collected without free() releases its module object then.
// (No call can be running on an object that was collected, so the release cannot be refused.)
const finalizer = new FinalizationRegistry<Held>(({ core, handle }) => {
  core.tw_free(core.device_free(handle));
});

export class Device {
  #held: Held | null;

  private constructor(core: CoreExports, handle: number) {
    this.#held = { core, handle };
    finalizer.register(this, this.#held, this);
  }

  static create(identity: Uint8Array): Device {
    return Device.#open((core) => withBytes(core, identity, (at, length) => core.device_create(at, length)));
  }

  static restore(state: Uint8Array): Device {
    return Device.#open((core) => withBytes(core, state, (at, length) => core.device_restore(at, length)));
  }

  exportState(): Uint8Array {
    return this.#call((core, handle) => core.device_exportState(handle));
  }

  signatureKey(): Uint8Array {
    return this.#call((core, handle) => core.device_signatureKey(handle));
  }

  credential(): Uint8Array {
    return this.#call((core, handle) => core.device_credential(handle));
  }

  /** `count` is passed as a 32-bit integer; the core takes it unsigned and makes at most 100. */
  keyPackages(count: number): Uint8Array[] {
    return readList(this.#call((core, handle) => core.device_keyPackages(handle, count | 0)));
  }

  lastResortKeyPackage(): Uint8Array {
    return this.#call((core, handle) => core.device_lastResortKeyPackage(handle));
  }

  createGroup(groupId: Uint8Array): void {
    this.#withBytes(groupId, (core, handle, at, length) => core.device_createGroup(handle, at, length));
  }

  forgetGroup(groupId: Uint8Array): void {
    this.#withBytes(groupId, (core, handle, at, length) => core.device_forgetGroup(handle, at, length));
  }

  addMembers(groupId: Uint8Array, keyPackages: ByteArrays): AddedMembers {
    const [commit, welcome] = readList(
      this.#withTwo(groupId, toList(keyPackages), (core, handle, at, length, list, listLength) =>
        core.device_addMembers(handle, at, length, list, listLength),
      ),
    ) as [Uint8Array, Uint8Array];
    return { commit, welcome };
  }

  removeMembers(groupId: Uint8Array, signatureKeys: ByteArrays): Uint8Array {
    return this.#withTwo(groupId, toList(signatureKeys), (core, handle, at, length, list, listLength) =>
      core.device_removeMembers(handle, at, length, list, listLength),
    );
  }

  mergePendingCommit(groupId: Uint8Array): number {
    return readNumber(
      this.#withBytes(groupId, (core, handle, at, length) => core.device_mergePendingCommit(handle, at, length)),
    );
  }

  discardPendingCommit(groupId: Uint8Array): void {
    this.#withBytes(groupId, (core, handle, at, length) => core.device_discardPendingCommit(handle, at, length));
  }

  /** Joins from a Welcome; returns the group id. */
  join(welcome: Uint8Array): Uint8Array {
    return this.#withBytes(welcome, (core, handle, at, length) => core.device_join(handle, at, length));
  }

  groupInfo(groupId: Uint8Array): Uint8Array {
    return this.#withBytes(groupId, (core, handle, at, length) => core.device_groupInfo(handle, at, length));
  }

  /** Joins by external commit; returns [group id, commit]. */
  joinExternal(groupInfo: Uint8Array): [Uint8Array, Uint8Array] {
    return readList(
      this.#withBytes(groupInfo, (core, handle, at, length) => core.device_joinExternal(handle, at, length)),
    ) as [Uint8Array, Uint8Array];
  }

  encrypt(groupId: Uint8Array, plaintext: Uint8Array): Uint8Array {
    return this.#withTwo(groupId, plaintext, (core, handle, at, length, text, textLength) =>
      core.device_encrypt(handle, at, length, text, textLength),
    );
  }

  process(message: Uint8Array): ProcessResult {
    const items = readList(
      this.#withBytes(message, (core, handle, at, length) => core.device_process(handle, at, length)),
    );
    return processResultOf(items);
  }

  epoch(groupId: Uint8Array): number {
    return readNumber(this.#withBytes(groupId, (core, handle, at, length) => core.device_epoch(handle, at, length)));
  }

  memberKeys(groupId: Uint8Array): MemberKey[] {
    return pairsOf(
      readList(this.#withBytes(groupId, (core, handle, at, length) => core.device_memberKeys(handle, at, length))),
    );
  }

  members(groupId: Uint8Array): Uint8Array[] {
    return readList(this.#withBytes(groupId, (core, handle, at, length) => core.device_members(handle, at, length)));
  }

  memberSignatureKeys(groupId: Uint8Array): Uint8Array[] {
    return readList(
      this.#withBytes(groupId, (core, handle, at, length) => core.device_memberSignatureKeys(handle, at, length)),
    );
  }

  /** [identity, signature key] of a key package's leaf. */
  keyPackageOwner(keyPackage: Uint8Array): MemberKey {
    return readList(
      this.#withBytes(keyPackage, (core, handle, at, length) => core.device_keyPackageOwner(handle, at, length)),
    ) as MemberKey;
  }

  /** `length` is passed as a 32-bit integer; the core takes it unsigned. */
  exportSecret(groupId: Uint8Array, label: string, length: number): Uint8Array {
    return this.#withTwo(groupId, encoder.encode(label), (core, handle, at, groupLength, text, textLength) =>
      core.device_exportSecret(handle, at, groupLength, text, textLength, length | 0),
    );
  }

  /** Releases the module object at once. Refused while a call on this object is running. */
  free(): void {
    const held = this.#live();
    takeResult(held.core, held.core.device_free(held.handle));
    this.#held = null;
    finalizer.unregister(this);
  }

  static #open(make: (core: CoreExports) => number): Device {
    const core = boundCore();
    const handle = readU32(takeResult(core, make(core)), 0);
    return new Device(core, handle);
  }

  #live(): Held {
    if (!this.#held) throw new Error(FREED_OBJECT);
    return this.#held;
  }

  /** One call with one byte argument. */
  #withBytes(bytes: Uint8Array, call: (core: CoreExports, handle: number, at: number, length: number) => number) {
    const { core, handle } = this.#live();
    return takeResult(
      core,
      withBytes(core, bytes, (at, length) => call(core, handle, at, length)),
    );
  }

  /** One call with two byte arguments. */
  #withTwo(
    first: Uint8Array,
    second: Uint8Array,
    call: (core: CoreExports, handle: number, at: number, length: number, at2: number, length2: number) => number,
  ) {
    const { core, handle } = this.#live();
    return takeResult(
      core,
      withBytes(core, first, (at, length) =>
        withBytes(core, second, (at2, length2) => call(core, handle, at, length, at2, length2)),
      ),
    );
  }

  #call(call: (core: CoreExports, handle: number) => number): Uint8Array {
    const { core, handle } = this.#live();
    return takeResult(core, call(core, handle));
  }
}
