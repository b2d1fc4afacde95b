// Reads the PNG image of a glyph from a colour bitmap font (OpenType CBLC/CBDT tables), such as
// Noto Color Emoji. Only the first strike is used.

interface GlyphSpan {
  first: number;
  last: number;
  /** Offsets into CBDT by glyph, the next glyph's offset ending each image. */
  offsets: Map<number, [number, number]>;
  imageFormat: number;
}

export class ColorBitmapFont {
  private readonly cbdt: DataView;
  private readonly spans: GlyphSpan[] = [];

  constructor(bytes: Uint8Array) {
    const font = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const tables = new Map<string, DataView>();
    const count = font.getUint16(4);
    for (let at = 0; at < count; at++) {
      const record = 12 + at * 16;
      const tag = String.fromCharCode(...bytes.subarray(record, record + 4));
      tables.set(tag, new DataView(bytes.buffer, bytes.byteOffset + font.getUint32(record + 8), font.getUint32(record + 12)));
    }
    const cblc = tables.get("CBLC");
    const cbdt = tables.get("CBDT");
    if (!cblc || !cbdt) throw new Error("font has no colour bitmaps (CBLC/CBDT)");
    this.cbdt = cbdt;
    if (cblc.getUint32(4) < 1) throw new Error("font has no bitmap strike");
    const arrayOffset = cblc.getUint32(8);
    const subtables = cblc.getUint32(16);
    for (let at = 0; at < subtables; at++) {
      const entry = arrayOffset + at * 8;
      const first = cblc.getUint16(entry);
      const last = cblc.getUint16(entry + 2);
      this.spans.push(readSubtable(cblc, arrayOffset + cblc.getUint32(entry + 4), first, last));
    }
  }

  /** The glyph's PNG bytes, or null when the font has no image for it. */
  png(glyph: number): Uint8Array | null {
    const span = this.spans.find((candidate) => glyph >= candidate.first && glyph <= candidate.last);
    const range = span?.offsets.get(glyph);
    if (!span || !range || range[1] <= range[0]) return null;
    const [start] = range;
    const header = { 17: 5, 18: 8, 19: 0 }[span.imageFormat as 17 | 18 | 19];
    if (header === undefined) throw new Error(`glyph ${glyph}: bitmap format ${span.imageFormat} is not PNG`);
    const length = this.cbdt.getUint32(start + header);
    const data = start + header + 4;
    return new Uint8Array(this.cbdt.buffer, this.cbdt.byteOffset + data, length);
  }
}

function readSubtable(cblc: DataView, at: number, first: number, last: number): GlyphSpan {
  const indexFormat = cblc.getUint16(at);
  const imageFormat = cblc.getUint16(at + 2);
  const base = cblc.getUint32(at + 4);
  const offsets = new Map<number, [number, number]>();
  const glyphs = last - first + 1;
  if (indexFormat === 1 || indexFormat === 3) {
    const size = indexFormat === 1 ? 4 : 2;
    const read = (n: number) => (size === 4 ? cblc.getUint32(at + 8 + n * 4) : cblc.getUint16(at + 8 + n * 2));
    for (let n = 0; n < glyphs; n++) offsets.set(first + n, [base + read(n), base + read(n + 1)]);
  } else if (indexFormat === 2) {
    const imageSize = cblc.getUint32(at + 8);
    for (let n = 0; n < glyphs; n++) offsets.set(first + n, [base + n * imageSize, base + (n + 1) * imageSize]);
  } else if (indexFormat === 4) {
    const count = cblc.getUint32(at + 8);
    for (let n = 0; n < count; n++) {
      const pair = at + 12 + n * 4;
      offsets.set(cblc.getUint16(pair), [base + cblc.getUint16(pair + 2), base + cblc.getUint16(pair + 6)]);
    }
  } else if (indexFormat === 5) {
    const imageSize = cblc.getUint32(at + 8);
    const count = cblc.getUint32(at + 20);
    for (let n = 0; n < count; n++) {
      offsets.set(cblc.getUint16(at + 24 + n * 2), [base + n * imageSize, base + (n + 1) * imageSize]);
    }
  } else {
    throw new Error(`bitmap index format ${indexFormat} is not known`);
  }
  return { first, last, offsets, imageFormat };
}
