// The EXIF orientation of a JPEG (1 to 8) from its APP1 segment, and the pixel size as the image is shown.
import type { PixelSize } from "./image-header";

const ORIENTATION_TAG = 0x0112;

function orientationInTiff(view: DataView, tiff: number, end: number): number | undefined {
  const order = view.getUint16(tiff);
  if (order !== 0x4949 && order !== 0x4d4d) return undefined;
  const little = order === 0x4949;
  const ifd = tiff + view.getUint32(tiff + 4, little);
  const entries = view.getUint16(ifd, little);
  for (let entry = ifd + 2; entry + 12 <= end && entry < ifd + 2 + entries * 12; entry += 12) {
    if (view.getUint16(entry, little) === ORIENTATION_TAG) return view.getUint16(entry + 8, little);
  }
  return undefined;
}

/** The orientation, 1 when there is none or it cannot be read. */
export function jpegOrientation(bytes: Uint8Array): number {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  try {
    let at = 2;
    while (at + 4 <= bytes.length && bytes[at] === 0xff && bytes[at + 1] !== 0xda) {
      const length = view.getUint16(at + 2);
      const isExif = bytes[at + 1] === 0xe1 && String.fromCharCode(...bytes.subarray(at + 4, at + 8)) === "Exif";
      if (isExif) {
        const value = orientationInTiff(view, at + 10, at + 2 + length);
        return value !== undefined && value >= 1 && value <= 8 ? value : 1;
      }
      at += 2 + length;
    }
  } catch (error) {
    if (!(error instanceof RangeError)) throw error;
  }
  return 1;
}

/** Orientations 5 to 8 turn the image a quarter, so its shown width and height swap. */
export function shownSize(size: PixelSize, orientation: number): PixelSize {
  return orientation >= 5 ? { w: size.h, h: size.w } : size;
}
