// A reader of the clear header of an MLSMessage (RFC 9420 §6): its wire format and, where the wire format
// carries them in the clear, the group id, the epoch and the content type. Nothing here decrypts or verifies.

export type WireFormat = "public_message" | "private_message" | "welcome" | "group_info" | "key_package";
export type ContentType = "application" | "proposal" | "commit";
export type SenderType = "member" | "external" | "new_member_proposal" | "new_member_commit";

export type MlsHeader =
  | { wireFormat: "public_message"; groupId: Buffer; epoch: number; sender: SenderType; contentType: ContentType }
  | { wireFormat: "private_message"; groupId: Buffer; epoch: number; contentType: ContentType }
  | { wireFormat: "group_info"; groupId: Buffer; epoch: number }
  | { wireFormat: "welcome" | "key_package" };

const MLS10 = 1;
const WIRE_FORMATS: Record<number, WireFormat> = {
  1: "public_message",
  2: "private_message",
  3: "welcome",
  4: "group_info",
  5: "key_package",
};
const CONTENT_TYPES: Record<number, ContentType> = { 1: "application", 2: "proposal", 3: "commit" };
const SENDER_TYPES: Record<number, SenderType> = {
  1: "member",
  2: "external",
  3: "new_member_proposal",
  4: "new_member_commit",
};

class Truncated extends Error {}

/** Reads the TLS presentation language: big-endian integers and opaque<V> with minimal varint lengths. */
class Reader {
  private at = 0;

  constructor(private readonly bytes: Buffer) {}

  uint8(): number {
    this.need(1);
    return this.bytes[this.at++]!;
  }

  uint16(): number {
    this.need(2);
    const value = this.bytes.readUInt16BE(this.at);
    this.at += 2;
    return value;
  }

  uint32(): number {
    this.need(4);
    const value = this.bytes.readUInt32BE(this.at);
    this.at += 4;
    return value;
  }

  /** A uint64 that fits a safe JavaScript number. */
  uint64(): number {
    this.need(8);
    const value = this.bytes.readBigUInt64BE(this.at);
    this.at += 8;
    if (value > BigInt(Number.MAX_SAFE_INTEGER)) throw new Truncated();
    return Number(value);
  }

  opaque(): Buffer {
    const first = this.uint8();
    const prefix = first >> 6;
    if (prefix === 3) throw new Truncated();
    let length = first & 0x3f;
    for (let i = 1; i < 1 << prefix; i++) length = length * 256 + this.uint8();
    const minimal = prefix === 0 || length >= (prefix === 1 ? 64 : 16384);
    if (!minimal) throw new Truncated();
    this.need(length);
    const value = this.bytes.subarray(this.at, this.at + length);
    this.at += length;
    return value;
  }

  private need(count: number): void {
    if (this.at + count > this.bytes.length) throw new Truncated();
  }
}

function lookup<T>(table: Record<number, T>, code: number): T {
  const value = table[code];
  if (value === undefined) throw new Truncated();
  return value;
}

/** The clear header of an MLSMessage, or undefined when the bytes do not start one. */
export function readMlsHeader(bytes: Buffer): MlsHeader | undefined {
  const reader = new Reader(bytes);
  try {
    if (reader.uint16() !== MLS10) return undefined;
    const wireFormat = lookup(WIRE_FORMATS, reader.uint16());
    switch (wireFormat) {
      case "public_message": {
        const groupId = reader.opaque();
        const epoch = reader.uint64();
        const sender = lookup(SENDER_TYPES, reader.uint8());
        if (sender === "member" || sender === "external") reader.uint32();
        reader.opaque(); // authenticated_data
        return { wireFormat, groupId, epoch, sender, contentType: lookup(CONTENT_TYPES, reader.uint8()) };
      }
      case "private_message": {
        const groupId = reader.opaque();
        const epoch = reader.uint64();
        return { wireFormat, groupId, epoch, contentType: lookup(CONTENT_TYPES, reader.uint8()) };
      }
      case "group_info": {
        if (reader.uint16() !== MLS10) return undefined;
        reader.uint16(); // cipher suite
        const groupId = reader.opaque();
        return { wireFormat, groupId, epoch: reader.uint64() };
      }
      default:
        return { wireFormat };
    }
  } catch (error) {
    if (error instanceof Truncated) return undefined;
    throw error;
  }
}

/** A chat's MLS group id: the 16 bytes of its UUID. */
export const groupIdOf = (chatId: string): Buffer => Buffer.from(chatId.replaceAll("-", ""), "hex");
