// A file's kind from its first bytes, and an image's pixel size from its header alone.
import type { AttachmentKind } from "../message";
import { MAX_IMAGE_PIXELS, MAX_IMAGE_SIDE } from "./limits";

export interface PixelSize {
  w: number;
  h: number;
}

const startsWith = (bytes: Uint8Array, at: number, expected: number[]) =>
  bytes.length >= at + expected.length && expected.every((byte, index) => bytes[at + index] === byte);

const SIGNATURES: Array<[AttachmentKind, (bytes: Uint8Array) => boolean]> = [
  ["image/jpeg", (bytes) => startsWith(bytes, 0, [0xff, 0xd8, 0xff])],
  ["image/png", (bytes) => startsWith(bytes, 0, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])],
  ["image/webp", (bytes) => startsWith(bytes, 0, [0x52, 0x49, 0x46, 0x46]) && startsWith(bytes, 8, [0x57, 0x45, 0x42, 0x50])],
  ["application/pdf", (bytes) => startsWith(bytes, 0, [0x25, 0x50, 0x44, 0x46, 0x2d])],
  ["application/zip", (bytes) => startsWith(bytes, 0, [0x50, 0x4b, 0x03, 0x04]) || startsWith(bytes, 0, [0x50, 0x4b, 0x05, 0x06])],
];

/** The kind the first bytes show; the file's own type and name are never looked at. */
export function sniffKind(bytes: Uint8Array): AttachmentKind | undefined {
  return SIGNATURES.find(([, matches]) => matches(bytes))?.[0];
}

export const isImageKind = (kind: AttachmentKind) => kind.startsWith("image/");

function webpSize(bytes: Uint8Array, view: DataView): PixelSize | undefined {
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

function jpegSize(bytes: Uint8Array, view: DataView): PixelSize | undefined {
  let at = 2;
  while (at + 9 < bytes.length && bytes[at] === 0xff) {
    const marker = bytes[at + 1]!;
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
      return { w: view.getUint16(at + 7), h: view.getUint16(at + 5) };
    }
    at += 2 + view.getUint16(at + 2);
  }
  return undefined;
}

/** Width and height from the image's header; undefined when the bytes do not give them. */
export function imageSize(bytes: Uint8Array, kind: AttachmentKind): PixelSize | undefined {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  try {
    if (kind === "image/png") return { w: view.getUint32(16), h: view.getUint32(20) };
    if (kind === "image/webp") return webpSize(bytes, view);
    if (kind === "image/jpeg") return jpegSize(bytes, view);
    return undefined;
  } catch (error) {
    if (error instanceof RangeError) return undefined;
    throw error;
  }
}

export function imageSizeAllowed({ w, h }: PixelSize): boolean {
  return w > 0 && h > 0 && w <= MAX_IMAGE_SIDE && h <= MAX_IMAGE_SIDE && w * h <= MAX_IMAGE_PIXELS;
}
