// The blocks that carry bytes across the module boundary hold none of them once freed.
import { describe, expect, it } from "vitest";

import { takeResult, withBytes } from "../src/abi";
import type { CoreExports } from "../src/exports";

/** A module stand-in: a bump allocator over one page of memory that records each free with the block's bytes. */
function fakeCore() {
  const memory = new WebAssembly.Memory({ initial: 1 });
  let next = 64;
  const freed: { address: number; bytes: Uint8Array }[] = [];
  const core = {
    memory,
    tw_alloc(size: number) {
      const address = next;
      next += size + 8;
      return address;
    },
    tw_free(address: number) {
      freed.push({ address, bytes: new Uint8Array(memory.buffer, address, 64).slice() });
    },
  } as unknown as CoreExports;
  return { core, memory, freed };
}

function writeResult(memory: WebAssembly.Memory, address: number, status: number, payload: Uint8Array): void {
  const header = new DataView(memory.buffer, address, 8);
  header.setUint32(0, status, true);
  header.setUint32(4, payload.length, true);
  new Uint8Array(memory.buffer, address + 8, payload.length).set(payload);
}

const secret = Uint8Array.from({ length: 40 }, (_, i) => 0xa0 + i);

describe("the boundary's blocks", () => {
  it("are zeroed before they are freed, after a call that returns or throws", () => {
    const { core, freed } = fakeCore();
    let seen: Uint8Array | null = null;
    withBytes(core, secret, (address, length) => (seen = new Uint8Array(core.memory.buffer, address, length).slice()));
    expect(seen).toEqual(secret);
    expect(() => withBytes(core, secret, () => { throw new Error("refused"); })).toThrow("refused");
    expect(freed).toHaveLength(2);
    for (const block of freed) expect(block.bytes.subarray(0, secret.length).every((byte) => byte === 0)).toBe(true);
  });

  it("hand the result's payload out and free the block zeroed, for a result and for an error", () => {
    const { core, memory, freed } = fakeCore();
    writeResult(memory, 128, 0, secret);
    expect(takeResult(core, 128)).toEqual(secret);
    writeResult(memory, 256, 1, new TextEncoder().encode("no such group"));
    expect(() => takeResult(core, 256)).toThrow("no such group");
    expect(freed.map((block) => block.address)).toEqual([128, 256]);
    for (const block of freed) expect(block.bytes.subarray(0, 8 + secret.length).every((byte) => byte === 0)).toBe(true);
  });
});
