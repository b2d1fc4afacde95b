// A chosen file made ready to send: checked, its kind from its first bytes, its name cleaned, photos re-encoded.
import { translate } from "../i18n";
import { cleanFileName } from "../message";
import { accountLimit } from "../session/account-limits";
import { NotAllowed } from "./errors";
import { jpegOrientation, shownSize } from "./exif-orientation";
import { formatBytes } from "./format-bytes";
import { imageSize, imageSizeAllowed, isImageKind, sniffKind } from "./image-header";
import { MAX_FILE_SIZE, PHOTO_LONG_SIDE, SNIFF_BYTES } from "./limits";
import { decodeResized, jpegOnWhite } from "./photo-canvas";
import type { PreparedAttachment } from "./prepared";

export type PhotoQuality = "standard" | "hd" | "file";

const DEFAULT_FILE_LIMIT = 268_435_456;
const JPEG_QUALITY = 0.85;

export async function prepareAttachment(file: Blob, name: string, quality: PhotoQuality = "standard"): Promise<PreparedAttachment> {
  if (file.size === 0) throw new NotAllowed(translate("This file is empty."));
  const limit = Math.min(MAX_FILE_SIZE, await accountLimit("max_file_bytes", DEFAULT_FILE_LIMIT));
  if (file.size > limit) throw new NotAllowed(translate("Files can be up to {size}.", { size: formatBytes(limit) }));
  const head = new Uint8Array(await file.slice(0, SNIFF_BYTES).arrayBuffer());
  const kind = sniffKind(head);
  if (!kind) throw new NotAllowed(translate("Only photos (JPEG, PNG, WebP), PDF and ZIP files can be sent."));
  if (!isImageKind(kind) || quality === "file") return { kind, name: cleanFileName(name, kind), data: file, size: file.size };
  const stored = imageSize(head, kind);
  if (!stored || !imageSizeAllowed(stored)) throw new NotAllowed(translate("This image is too large to send as a photo."));
  const size = kind === "image/jpeg" ? shownSize(stored, jpegOrientation(head)) : stored;
  const scale = Math.min(1, PHOTO_LONG_SIDE[quality] / Math.max(size.w, size.h));
  const bitmap = await decodeResized(file, Math.max(1, Math.round(size.w * scale)), Math.max(1, Math.round(size.h * scale)));
  if (!bitmap) throw new NotAllowed(translate("This image could not be read."));
  const { width: w, height: h } = bitmap;
  const jpeg = await jpegOnWhite(bitmap, JPEG_QUALITY);
  bitmap.close();
  if (!jpeg) throw new NotAllowed(translate("This image could not be read."));
  return { kind: "image/jpeg", name: "photo.jpg", data: jpeg, size: jpeg.size, w, h };
}
