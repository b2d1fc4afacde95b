// A picture made into a custom emoji: fitted whole and centred on a transparent 128 × 128 square,
// encoded as WebP (or PNG where the canvas has no WebP) of at most 65,536 bytes. The source is
// checked by its size and its header before anything decodes it.
import { imageSize, imageSizeAllowed, sniffKind } from "../files/image-header";
import { SNIFF_BYTES } from "../files/limits";

export const EMOJI_SOURCE_MAX_BYTES = 20_971_520;
export const EMOJI_SIDE = 128;
export const EMOJI_MAX_BYTES = 65_536;
export const EMOJI_QUALITIES = [0.92, 0.8, 0.65, 0.5] as const;
export const TOO_LARGE = "too large";
export const NO_CANVAS = "no canvas";
export const NOT_AN_IMAGE = "not an image";
export const CANNOT_SHRINK = "This image can’t be made small enough for an emoji.";

const SOURCE_KINDS = new Set(["image/png", "image/jpeg", "image/webp"]);

async function checkedSource(file: Blob): Promise<void> {
  if (file.size > EMOJI_SOURCE_MAX_BYTES) throw new Error(TOO_LARGE);
  const head = new Uint8Array(await file.slice(0, SNIFF_BYTES).arrayBuffer());
  const kind = sniffKind(head);
  if (!kind || !SOURCE_KINDS.has(kind)) throw new Error(NOT_AN_IMAGE);
  const size = imageSize(head, kind);
  if (!size) throw new Error(NOT_AN_IMAGE);
  if (!imageSizeAllowed(size)) throw new Error(TOO_LARGE);
}

/** The bitmap scaled by min(128 ÷ w, 128 ÷ h) and centred on a transparent square. */
function fittedCanvas(bitmap: ImageBitmap): OffscreenCanvas {
  if (typeof OffscreenCanvas === "undefined") throw new Error(NO_CANVAS);
  const canvas = new OffscreenCanvas(EMOJI_SIDE, EMOJI_SIDE);
  const context = canvas.getContext("2d");
  if (!context) throw new Error(NO_CANVAS);
  const scale = Math.min(EMOJI_SIDE / bitmap.width, EMOJI_SIDE / bitmap.height);
  const w = bitmap.width * scale;
  const h = bitmap.height * scale;
  context.imageSmoothingQuality = "high";
  context.drawImage(bitmap, (EMOJI_SIDE - w) / 2, (EMOJI_SIDE - h) / 2, w, h);
  return canvas;
}

export async function emojiImageBytes(file: Blob): Promise<Uint8Array> {
  await checkedSource(file);
  const bitmap = await createImageBitmap(file, { imageOrientation: "from-image" });
  let canvas: OffscreenCanvas;
  try {
    canvas = fittedCanvas(bitmap);
  } finally {
    bitmap.close();
  }
  for (const quality of EMOJI_QUALITIES) {
    const blob = await canvas.convertToBlob({ type: "image/webp", quality });
    if (blob.size <= EMOJI_MAX_BYTES) return new Uint8Array(await blob.arrayBuffer());
    // A canvas without WebP answers PNG, whatever the quality: one encode is all there is.
    if (blob.type !== "image/webp") break;
  }
  throw new Error(CANNOT_SHRINK);
}
