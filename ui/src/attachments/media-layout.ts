// How a message's files are drawn: one album, or photos one by one, and file cards; and which photos load by themselves.
import { isImageKind } from "../files/image-header";
import { AUTO_PHOTO_MAX_BYTES } from "../files/limits";
import type { Attachment } from "../message";

export interface MediaLayout {
  /** Two or more images and none view-once: one album. */
  album: Attachment[] | null;
  /** Images drawn each by itself. */
  photos: Attachment[];
  files: Attachment[];
}

export function mediaLayout(files: readonly Attachment[]): MediaLayout {
  const images = files.filter((file) => isImageKind(file.kind));
  const others = files.filter((file) => !isImageKind(file.kind));
  const album = images.length >= 2 && !images.some((file) => file.once) ? images : null;
  return { album, photos: album ? [] : images, files: others };
}

/** A photo is fetched without a tap when automatic download is on, it is small enough and not view-once. */
export const loadsByItself = (file: Attachment, autoPhotos: boolean): boolean =>
  autoPhotos && file.size <= AUTO_PHOTO_MAX_BYTES && file.once !== true;

/** The file card's type label: "pdf" or "zip", else the kind's subtype, else "file". */
export function fileTypeLabel(kind: string): string {
  if (kind === "application/pdf") return "pdf";
  if (kind === "application/zip") return "zip";
  return kind.split("/")[1] || "file";
}
