// Which image a peer's photo is, from its first bytes, and whether its pixel size may be shown.
import { imageSize, imageSizeAllowed, sniffKind } from "../files/image-header";
import { SNIFF_BYTES } from "../files/limits";

export type PhotoType = "image/jpeg" | "image/png" | "image/webp";

const isPhotoType = (kind: string | undefined): kind is PhotoType =>
  kind === "image/jpeg" || kind === "image/png" || kind === "image/webp";

/** The photo's media type when it is an image whose pixel size may be shown; else undefined. */
export function shownPhotoType(photo: Uint8Array): PhotoType | undefined {
  const head = photo.subarray(0, SNIFF_BYTES);
  const kind = sniffKind(head);
  if (!isPhotoType(kind)) return undefined;
  const size = imageSize(head, kind);
  return size && imageSizeAllowed(size) ? kind : undefined;
}
