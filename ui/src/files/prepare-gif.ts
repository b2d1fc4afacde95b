// A GIF (animated WebP) made ready to send: its EXIF and XMP chunks dropped, their VP8X flags cleared.
import { translate } from "../i18n";
import { NotAllowed } from "./errors";
import { imageSize, imageSizeAllowed, sniffKind } from "./image-header";
import { MAX_GIF_BYTES } from "./limits";
import type { PreparedAttachment } from "./prepared";

const DROPPED = new Set(["EXIF", "XMP "]);
const METADATA_FLAGS = 0x0c;

const refused = () => new NotAllowed(translate("This GIF can’t be sent."));

/** The RIFF chunks from offset 12 without the metadata ones; fewer than 8 bytes after the last are dropped. */
function keptChunks(bytes: Uint8Array<ArrayBuffer>): Uint8Array<ArrayBuffer>[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const kept: Uint8Array<ArrayBuffer>[] = [];
  let at = 12;
  while (bytes.length - at >= 8) {
    const tag = String.fromCharCode(...bytes.subarray(at, at + 4));
    const length = view.getUint32(at + 4, true);
    const end = at + 8 + length + (length % 2);
    if (at + 8 + length > bytes.length) throw refused();
    const chunk = bytes.slice(at, Math.min(end, bytes.length));
    if (tag === "VP8X" && length > 0) chunk[8] = chunk[8]! & ~METADATA_FLAGS;
    if (!DROPPED.has(tag)) kept.push(chunk);
    at = end;
  }
  return kept;
}

export async function prepareGif(blob: Blob): Promise<PreparedAttachment> {
  if (blob.size === 0 || blob.size > MAX_GIF_BYTES) throw refused();
  const bytes = new Uint8Array(await blob.arrayBuffer());
  const size = sniffKind(bytes) === "image/webp" ? imageSize(bytes, "image/webp") : undefined;
  if (!size || !imageSizeAllowed(size)) throw refused();
  const chunks = keptChunks(bytes);
  const header = bytes.slice(0, 12);
  const length = chunks.reduce((total, chunk) => total + chunk.length, 0);
  new DataView(header.buffer).setUint32(4, length + 4, true);
  const data = new Blob([header, ...chunks], { type: "image/webp" });
  return { kind: "image/webp", name: "gif.webp", data, size: data.size, w: size.w, h: size.h };
}
