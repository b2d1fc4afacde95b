// Moving bytes across the module boundary. Results come back as blocks of
//   u32 status (0 ok, 1 error), u32 payload length, payload
// in module memory, little-endian; the binding copies the payload out and frees the block. Blocks
// that carried bytes either way (saved states with their private keys among them) are zeroed
// before they are freed, as the core wipes its own copies.
import type { CoreExports } from "./exports";

const STATUS_OK = 0;
const decoder = new TextDecoder("utf-8", { fatal: false });

/** Copies `bytes` into fresh module memory for one call, and frees it afterwards. */
export function withBytes<T>(core: CoreExports, bytes: Uint8Array, call: (address: number, length: number) => T): T {
  const address = core.tw_alloc(bytes.length);
  try {
    new Uint8Array(core.memory.buffer, address, bytes.length).set(bytes);
    return call(address, bytes.length);
  } finally {
    wipeAndFree(core, address, bytes.length);
  }
}

/** Reads and frees a result block: its payload, or a thrown Error with the core's text. */
export function takeResult(core: CoreExports, address: number): Uint8Array {
  let length = 0;
  try {
    const header = new DataView(core.memory.buffer, address, 8);
    const status = header.getUint32(0, true);
    length = header.getUint32(4, true);
    const payload = new Uint8Array(core.memory.buffer, address + 8, length).slice();
    if (status !== STATUS_OK) throw new Error(decoder.decode(payload));
    return payload;
  } finally {
    wipeAndFree(core, address, 8 + length);
  }
}

/** Zeroes a block of module memory and frees it; the view is made afresh, as a call may have grown the memory. */
function wipeAndFree(core: CoreExports, address: number, length: number): void {
  new Uint8Array(core.memory.buffer, address, length).fill(0);
  core.tw_free(address);
}

export function readU32(payload: Uint8Array, offset: number): number {
  return new DataView(payload.buffer, payload.byteOffset, payload.byteLength).getUint32(offset, true);
}

/** A number payload: a u64, exact up to 2^53. */
export function readNumber(payload: Uint8Array): number {
  return Number(new DataView(payload.buffer, payload.byteOffset, payload.byteLength).getBigUint64(0, true));
}

/** A list argument, in the form of a list payload. */
export function encodeList(items: readonly Uint8Array[]): Uint8Array {
  const length = items.reduce((total, item) => total + 4 + item.length, 4);
  const list = new Uint8Array(length);
  const view = new DataView(list.buffer);
  view.setUint32(0, items.length, true);
  let offset = 4;
  for (const item of items) {
    view.setUint32(offset, item.length, true);
    list.set(item, offset + 4);
    offset += 4 + item.length;
  }
  return list;
}

/** A list payload: u32 count, then per item u32 length and bytes. */
export function readList(payload: Uint8Array): Uint8Array[] {
  const count = readU32(payload, 0);
  const items: Uint8Array[] = [];
  let offset = 4;
  for (let i = 0; i < count; i++) {
    const length = readU32(payload, offset);
    items.push(payload.slice(offset + 4, offset + 4 + length));
    offset += 4 + length;
  }
  return items;
}
