// The web client's class over the core binding's Device.
import { Device, type AddedMembers, type ByteArrays, type MemberKey, type ProcessResult } from "@velmor/core-binding";

const EMPTY = new Uint8Array();

export class CoreDevice {
  private constructor(readonly raw: Device) {}

  static create(identity: Uint8Array): CoreDevice {
    return new CoreDevice(Device.create(identity));
  }

  static restore(state: Uint8Array): CoreDevice {
    return new CoreDevice(Device.restore(state));
  }

  exportState(): Uint8Array {
    return this.raw.exportState();
  }

  signatureKey(): Uint8Array {
    return this.raw.signatureKey();
  }

  credential(): Uint8Array {
    return this.raw.credential();
  }

  keyPackages(count: number): Uint8Array[] {
    return this.raw.keyPackages(count);
  }

  lastResortKeyPackage(): Uint8Array {
    return this.raw.lastResortKeyPackage();
  }

  createGroup(groupId: Uint8Array): void {
    this.raw.createGroup(groupId);
  }

  forgetGroup(groupId: Uint8Array): void {
    this.raw.forgetGroup(groupId);
  }

  addMembers(groupId: Uint8Array, keyPackages: ByteArrays): AddedMembers {
    return this.raw.addMembers(groupId, keyPackages);
  }

  keyPackageOwner(keyPackage: Uint8Array): MemberKey {
    return this.raw.keyPackageOwner(keyPackage);
  }

  /** [identity, signature key] of every member; a missing item is empty bytes. */
  memberKeys(groupId: Uint8Array): MemberKey[] {
    return this.raw.memberKeys(groupId).map(([identity, key]) => [identity ?? EMPTY, key ?? EMPTY]);
  }

  memberSignatureKeys(groupId: Uint8Array): Uint8Array[] {
    return this.raw.memberSignatureKeys(groupId);
  }

  members(groupId: Uint8Array): Uint8Array[] {
    return this.raw.members(groupId);
  }

  removeMembers(groupId: Uint8Array, signatureKeys: ByteArrays): Uint8Array {
    return this.raw.removeMembers(groupId, signatureKeys);
  }

  mergePendingCommit(groupId: Uint8Array): number {
    return this.raw.mergePendingCommit(groupId);
  }

  discardPendingCommit(groupId: Uint8Array): void {
    this.raw.discardPendingCommit(groupId);
  }

  join(welcome: Uint8Array): Uint8Array {
    return this.raw.join(welcome);
  }

  groupInfo(groupId: Uint8Array): Uint8Array {
    return this.raw.groupInfo(groupId);
  }

  joinExternal(groupInfo: Uint8Array): [Uint8Array, Uint8Array] {
    return this.raw.joinExternal(groupInfo);
  }

  encrypt(groupId: Uint8Array, plaintext: Uint8Array): Uint8Array {
    return this.raw.encrypt(groupId, plaintext);
  }

  process(message: Uint8Array): ProcessResult {
    return this.raw.process(message);
  }

  epoch(groupId: Uint8Array): number {
    return this.raw.epoch(groupId);
  }

  exportSecret(groupId: Uint8Array, label: string, length: number): Uint8Array {
    return this.raw.exportSecret(groupId, label, length);
  }

  free(): void {
    this.raw.free();
  }
}
