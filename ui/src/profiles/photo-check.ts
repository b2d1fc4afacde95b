// Which image a peer's photo is, from its first bytes, and whether its pixel size may be shown.

const SNIFF_BYTES = 262_144;
const MAX_SIDE = 8192;
const MAX_PIXELS = 40_000_000;

export type PhotoType = "image/jpeg" | "image/png" | "image/webp";

const startsWith = (bytes: Uint8Array, at: number, expected: number[]) => expected.every((byte, index) => bytes[at + index] === byte);

function photoType(bytes: Uint8Array): PhotoType | undefined {
  if (startsWith(bytes, 0, [0xff, 0xd8, 0xff])) return "image/jpeg";
  if (startsWith(bytes, 0, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return "image/png";
  if (startsWith(bytes, 0, [0x52, 0x49, 0x46, 0x46]) && startsWith(bytes, 8, [0x57, 0x45, 0x42, 0x50])) return "image/webp";
  return undefined;
}

/** Width and height from the header, or undefined when the header does not give them. */
function pixelSize(bytes: Uint8Array, type: PhotoType): { w: number; h: number } | undefined {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  try {
    if (type === "image/png") return { w: view.getUint32(16), h: view.getUint32(20) };
    if (type === "image/webp") {
      const tag = String.fromCharCode(...bytes.subarray(12, 16));
      const u24 = (at: number) => view.getUint16(at, true) + (view.getUint8(at + 2) << 16);
      if (tag === "VP8X") return { w: 1 + u24(24), h: 1 + u24(27) };
      if (tag === "VP8 ") return { w: view.getUint16(26, true) & 16383, h: view.getUint16(28, true) & 16383 };
      if (tag === "VP8L") {
        const bits = view.getUint32(21, true);
        return { w: 1 + (bits & 16383), h: 1 + ((bits >>> 14) & 16383) };
      }
      return undefined;
    }
    let at = 2;
    while (at + 9 < bytes.length && bytes[at] === 0xff) {
      const marker = bytes[at + 1]!;
      if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
        return { w: view.getUint16(at + 7), h: view.getUint16(at + 5) };
      }
      at += 2 + view.getUint16(at + 2);
    }
    return undefined;
  } catch {
    return undefined;
  }
}

/** The photo's media type when it is an image whose pixel size may be shown; else undefined. */
export function shownPhotoType(photo: Uint8Array): PhotoType | undefined {
  const head = photo.subarray(0, SNIFF_BYTES);
  const type = photoType(head);
  const size = type && pixelSize(head, type);
  if (!size || size.w <= 0 || size.h <= 0 || size.w > MAX_SIDE || size.h > MAX_SIDE || size.w * size.h > MAX_PIXELS) return undefined;
  return type;
}
