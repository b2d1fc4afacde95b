// Decoding an image at a target size with its own orientation, and drawing it on white as a JPEG.

/** The image decoded to `w` × `h` (or the given square crop of it), orientation applied; undefined when it fails. */
export async function decodeResized(
  file: Blob,
  w: number,
  h: number,
  crop?: { left: number; top: number; side: number },
): Promise<ImageBitmap | undefined> {
  const options: ImageBitmapOptions = { resizeWidth: w, resizeHeight: h, resizeQuality: "high", imageOrientation: "from-image" };
  try {
    return crop
      ? await createImageBitmap(file, crop.left, crop.top, crop.side, crop.side, options)
      : await createImageBitmap(file, options);
  } catch {
    return undefined;
  }
}

/** The bitmap drawn on white (transparency becomes white) and encoded as JPEG; undefined without a 2-D context. */
export async function jpegOnWhite(bitmap: ImageBitmap, quality: number): Promise<Blob | undefined> {
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext("2d");
  if (!context) return undefined;
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, bitmap.width, bitmap.height);
  context.drawImage(bitmap, 0, 0);
  try {
    return await canvas.convertToBlob({ type: "image/jpeg", quality });
  } catch {
    return undefined;
  }
}
