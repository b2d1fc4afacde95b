// A device's saved state in two parts: the key packages filed with their private keys (which change
// only when packages are made or consumed) and everything else (the key pair and the groups, which
// change with every message). Each part keeps the entries' own bytes; joining the two gives a state
// that restores to the same device.

/** The kind prefix of the storage entries that hold a key package with its private keys. */
const KEY_PACKAGE_KIND = new TextEncoder().encode("key_package\0");
const STATE_VERSION = 1;
const DAMAGED = "saved state is damaged or from an unknown version";

export interface SavedStateParts {
  /** A whole saved state without key-package entries: version, identity, public key and entries. */
  rest: Uint8Array;
  /** The key-package entries: a count, then each entry as the saved state writes it. */
  keyPackages: Uint8Array;
}

interface Entry {
  start: number;
  end: number;
  key: Uint8Array;
  keyPackage: boolean;
}

/** Reads the saved state's fields strictly from the front: a read past the end is damage. */
class Reader {
  private offset = 0;
  private readonly view: DataView;

  constructor(readonly bytes: Uint8Array) {
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }

  /** Reads past the version, identity and public key; answers where the entry count starts. */
  head(): number {
    if (this.bytes[0] !== STATE_VERSION) throw new Error(DAMAGED);
    this.offset = 1;
    this.field();
    this.field();
    return this.offset;
  }

  /** Reads the count and that many entries (key, value), then expects the end. */
  entries(): Entry[] {
    const count = this.u32();
    const entries: Entry[] = [];
    for (let n = 0; n < count; n += 1) {
      const start = this.offset;
      const key = this.field();
      this.field();
      entries.push({ start, end: this.offset, key, keyPackage: startsWith(key, KEY_PACKAGE_KIND) });
    }
    if (this.offset !== this.bytes.length) throw new Error(DAMAGED);
    return entries;
  }

  private u32(): number {
    if (this.offset + 4 > this.bytes.length) throw new Error(DAMAGED);
    const value = this.view.getUint32(this.offset);
    this.offset += 4;
    return value;
  }

  /** A length-prefixed field's bytes. */
  private field(): Uint8Array {
    const length = this.u32();
    if (length > this.bytes.length - this.offset) throw new Error(DAMAGED);
    this.offset += length;
    return this.bytes.subarray(this.offset - length, this.offset);
  }
}

function startsWith(bytes: Uint8Array, prefix: Uint8Array): boolean {
  if (bytes.length < prefix.length) return false;
  for (let n = 0; n < prefix.length; n += 1) if (bytes[n] !== prefix[n]) return false;
  return true;
}

/** Bytewise order, a prefix before the longer key: the order the core writes its entries in. */
function compareKeys(a: Uint8Array, b: Uint8Array): number {
  const length = Math.min(a.length, b.length);
  for (let n = 0; n < length; n += 1) if (a[n] !== b[n]) return a[n]! - b[n]!;
  return a.length - b.length;
}

interface Placed extends Entry {
  bytes: Uint8Array;
}

const placed = (bytes: Uint8Array, entries: Entry[]): Placed[] => entries.map((entry) => ({ ...entry, bytes }));

/** The two runs of entries, each in key order, merged into one in key order. */
function merged(a: Placed[], b: Placed[]): Placed[] {
  const out: Placed[] = [];
  let i = 0;
  let j = 0;
  while (i < a.length && j < b.length) out.push(compareKeys(a[i]!.key, b[j]!.key) <= 0 ? a[i++]! : b[j++]!);
  return out.concat(a.slice(i), b.slice(j));
}

/** The head bytes, then the count and the entries in order. */
function assemble(head: Uint8Array, entries: Placed[]): Uint8Array {
  let size = head.length + 4;
  for (const { start, end } of entries) size += end - start;
  const out = new Uint8Array(size);
  out.set(head);
  new DataView(out.buffer).setUint32(head.length, entries.length);
  let at = head.length + 4;
  for (const { bytes, start, end } of entries) {
    out.set(bytes.subarray(start, end), at);
    at += end - start;
  }
  return out;
}

const NO_HEAD = new Uint8Array();

/** Splits a saved state into its key-package entries and the rest; fails on damaged bytes. */
export function splitSavedState(state: Uint8Array): SavedStateParts {
  const reader = new Reader(state);
  const head = state.subarray(0, reader.head());
  const entries = reader.entries();
  return {
    rest: assemble(head, placed(state, entries.filter((entry) => !entry.keyPackage))),
    keyPackages: assemble(NO_HEAD, placed(state, entries.filter((entry) => entry.keyPackage))),
  };
}

/** The saved state of both parts, its entries in key order again; an empty key-package part stands for none. */
export function joinSavedState({ rest, keyPackages }: SavedStateParts): Uint8Array {
  if (keyPackages.length === 0) return rest;
  const restReader = new Reader(rest);
  const head = rest.subarray(0, restReader.head());
  return assemble(head, merged(placed(rest, restReader.entries()), placed(keyPackages, new Reader(keyPackages).entries())));
}
