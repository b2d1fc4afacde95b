// The page class over the module's Device: every method calls one export. Bytes are copied in
// and out; a failing call throws an Error whose message is the core's text.
import { readList, readU32, takeResult, withBytes } from "./abi";
import { boundCore } from "./core";
import type { CoreExports } from "./exports";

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

  #call(call: (core: CoreExports, handle: number) => number): Uint8Array {
    const { core, handle } = this.#live();
    return takeResult(core, call(core, handle));
  }
}
