// Image headers alone, for the checks that read a picture's kind and size before decoding it.

/** A PNG signature and header chunk claiming w × h (RGBA), nothing after it. */
export function pngHeader(w: number, h: number): Uint8Array {
  const bytes = new Uint8Array(33);
  bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
  const view = new DataView(bytes.buffer);
  view.setUint32(16, w);
  view.setUint32(20, h);
  bytes.set([8, 6], 24);
  return bytes;
}

/** A WebP (VP8X) header claiming w × h. */
export function webpHeader(w: number, h: number): Uint8Array {
  const bytes = new Uint8Array(30);
  bytes.set([0x52, 0x49, 0x46, 0x46, 0, 0, 0, 0, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x58]);
  const view = new DataView(bytes.buffer);
  view.setUint16(24, (w - 1) & 0xffff, true);
  view.setUint8(26, (w - 1) >> 16);
  view.setUint16(27, (h - 1) & 0xffff, true);
  view.setUint8(29, (h - 1) >> 16);
  return bytes;
}
