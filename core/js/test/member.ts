// A core device in tests, restored from its saved state for every step and saved again after it,
// as the page runs device operations.
import { Device } from "../src/index";
import { signingSeedOf } from "./saved-state";

export const text = (value: string): Uint8Array => new TextEncoder().encode(value);
const decoder = new TextDecoder();

export class Member {
  #state: Uint8Array;

  constructor(readonly name: string) {
    const device = Device.create(text(name));
    this.#state = device.exportState();
    device.free();
  }

  step<T>(work: (device: Device) => T): T {
    const device = Device.restore(this.#state);
    try {
      const result = work(device);
      this.#state = device.exportState();
      return result;
    } finally {
      device.free();
    }
  }

  get state(): Uint8Array {
    return this.#state;
  }

  get signatureKey(): Uint8Array {
    return this.step((d) => d.signatureKey());
  }

  keyPackage(): Uint8Array {
    return this.step((d) => d.keyPackages(1)[0]!);
  }

  identities(groupId: Uint8Array): string[] {
    return this.step((d) => d.members(groupId)).map((identity) => decoder.decode(identity));
  }

  /** The Ed25519 seed filed in the saved state. */
  signingSeed(): Uint8Array {
    return signingSeedOf(this.#state);
  }
}
