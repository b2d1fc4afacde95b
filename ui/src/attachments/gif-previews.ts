// The page's GIF previews as object addresses by GIF id, at most GIF_PREVIEW_CACHE; the oldest is released first.
import { imageSize, imageSizeAllowed, sniffKind } from "../files/image-header";
import { GIF_PREVIEW_CACHE, SNIFF_BYTES } from "../files/limits";
import { fetchGifMedia } from "./gif-search";

const previews = new Map<string, Promise<string>>();

/** A WebP whose header size passes the image limits, before anything decodes it. */
export async function checkedWebp(blob: Blob): Promise<Blob> {
  const head = new Uint8Array(await blob.slice(0, SNIFF_BYTES).arrayBuffer());
  const size = sniffKind(head) === "image/webp" ? imageSize(head, "image/webp") : undefined;
  if (!size || !imageSizeAllowed(size)) throw new Error("not a GIF image");
  return blob;
}

export function gifPreview(id: string, fetch: typeof fetchGifMedia = fetchGifMedia): Promise<string> {
  const cached = previews.get(id);
  if (cached) return cached;
  const made = fetch(id, "preview")
    .then(checkedWebp)
    .then((blob) => URL.createObjectURL(blob));
  previews.set(id, made);
  made.then(
    () => {
      if (previews.size <= GIF_PREVIEW_CACHE) return;
      const [oldestId, oldest] = previews.entries().next().value!;
      previews.delete(oldestId);
      void oldest.then((url) => URL.revokeObjectURL(url), () => undefined);
    },
    () => {
      if (previews.get(id) === made) previews.delete(id);
    },
  );
  return made;
}

export const gifPreviewCount = (): number => previews.size;
