// A profile photo: the centred square of a JPEG, PNG or WebP, on white, as a JPEG of at most 524,224 bytes.
import { translate } from "../i18n";
import { NotAllowed } from "./errors";
import { jpegOrientation, shownSize } from "./exif-orientation";
import { imageSize, imageSizeAllowed, isImageKind, sniffKind } from "./image-header";
import { PROFILE_PHOTO_MAX_BYTES, SNIFF_BYTES } from "./limits";
import { decodeResized, jpegOnWhite } from "./photo-canvas";

const QUALITIES = [0.85, 0.7, 0.55];

export async function prepareProfilePhoto(file: Blob, side: number): Promise<Uint8Array<ArrayBuffer>> {
  const head = new Uint8Array(await file.slice(0, SNIFF_BYTES).arrayBuffer());
  const kind = sniffKind(head);
  if (!kind || !isImageKind(kind)) throw new NotAllowed(translate("Choose a JPEG, PNG or WebP photo."));
  const stored = imageSize(head, kind);
  if (!stored || !imageSizeAllowed(stored)) throw new NotAllowed(translate("This image is too large."));
  const { w, h } = kind === "image/jpeg" ? shownSize(stored, jpegOrientation(head)) : stored;
  const crop = Math.min(w, h);
  const target = Math.min(side, crop);
  const bitmap = await decodeResized(file, target, target, { left: Math.floor((w - crop) / 2), top: Math.floor((h - crop) / 2), side: crop });
  if (!bitmap) throw new NotAllowed(translate("This image could not be read."));
  try {
    for (const quality of QUALITIES) {
      const jpeg = await jpegOnWhite(bitmap, quality);
      if (!jpeg) throw new NotAllowed(translate("This image could not be read."));
      if (jpeg.size <= PROFILE_PHOTO_MAX_BYTES) return new Uint8Array(await jpeg.arrayBuffer());
    }
  } finally {
    bitmap.close();
  }
  throw new NotAllowed(translate("This photo is too large."));
}
