// Reading a device's saved state in tests: its entries, and the signing seed filed among them.
const SIGNATURE_KEY_PAIR = new TextEncoder().encode("signature_key_pair\0");

export function savedEntries(state: Uint8Array): [Uint8Array, Uint8Array][] {
  const view = new DataView(state.buffer, state.byteOffset, state.byteLength);
  let offset = 1;
  const skip = () => {
    const length = view.getUint32(offset);
    offset += 4 + length;
    return state.subarray(offset - length, offset);
  };
  skip(); // identity
  skip(); // public key
  const count = view.getUint32(offset);
  offset += 4;
  const entries: [Uint8Array, Uint8Array][] = [];
  for (let i = 0; i < count; i++) entries.push([skip(), skip()]);
  return entries;
}

function startsWith(bytes: Uint8Array, prefix: Uint8Array): boolean {
  return prefix.every((byte, i) => bytes[i] === byte);
}

/** The value of the signature_key_pair entry: u16 scheme, opaque<V> seed, opaque<V> public key. */
export function signingSeedOf(state: Uint8Array): Uint8Array {
  const entry = savedEntries(state).find(([key]) => startsWith(key, SIGNATURE_KEY_PAIR));
  if (!entry) throw new Error("no signature key pair");
  const value = entry[1];
  const length = value[2]!; // a one-byte varint: the seed is 32 bytes
  return value.slice(3, 3 + length);
}
