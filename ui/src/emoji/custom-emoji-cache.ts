// What the custom emoji views draw from, fetched once per page life and shared: pack records by
// pack id, the summaries opened from them by pack id and key (so a reference with a wrong key cannot
// blank the pack for other messages), and images by pack, item and key as object URLs. Nothing here
// is ever cleared or revoked.
import { apiClient } from "../api/client";
import { imageSize, imageSizeAllowed, sniffKind } from "../files/image-header";
import type { EmojiRef } from "../message";
import { withSession } from "../session/with-session";
import { EMOJI_MAX_BYTES, EMOJI_SIDE } from "./emoji-image";
import { openItem } from "./pack-crypto";
import { fetchPack, packFromService, type PackRecord } from "./packs";

export interface PackSummary {
  reserved: boolean;
  blocked: boolean;
  title: string;
  itemIds: ReadonlySet<string>;
}

const BLOCKED: PackSummary = { reserved: false, blocked: true, title: "", itemIds: new Set() };
const records = new Map<string, Promise<PackRecord>>();
const summaries = new Map<string, Promise<PackSummary>>();
const images = new Map<string, Promise<string | null>>();

function packRecord(id: string): Promise<PackRecord> {
  let record = records.get(id);
  if (!record) {
    record = fetchPack(id);
    records.set(id, record);
  }
  return record;
}

export function packSummary(ref: EmojiRef): Promise<PackSummary> {
  const cacheKey = `${ref.p} ${ref.k ?? ""}`;
  let summary = summaries.get(cacheKey);
  if (!summary) {
    summary = packRecord(ref.p).then((record) => packFromService(record, ref.k, false)).then(
      (pack) => ({ reserved: pack.reserved, blocked: pack.blocked, title: pack.title, itemIds: new Set(pack.items.map((item) => item.id)) }),
      () => BLOCKED,
    );
    summaries.set(cacheKey, summary);
  }
  return summary;
}

/** The image's type when its bytes may be drawn: PNG or WebP by its first bytes, within the size limits. */
export function drawableType(bytes: Uint8Array, sealed: boolean): string | null {
  const kind = sniffKind(bytes);
  if (kind !== "image/png" && kind !== "image/webp") return null;
  const size = imageSize(bytes, kind);
  if (!size) return null;
  if (sealed) return bytes.length <= EMOJI_MAX_BYTES && size.w <= EMOJI_SIDE && size.h <= EMOJI_SIDE ? kind : null;
  return imageSizeAllowed(size) ? kind : null;
}

async function fetchImage(ref: EmojiRef): Promise<string | null> {
  // Binary inside the session, without the error reading: any answer that is not bytes is no image.
  const { data, response } = await withSession(() => apiClient().GET("/v1/emoji/items/{id}", { params: { path: { id: ref.i } }, parseAs: "arrayBuffer" }));
  if (!response.ok || !(data instanceof ArrayBuffer)) return null;
  const received = new Uint8Array(data);
  const bytes = ref.k ? await openItem(ref.k, ref.p, ref.i, received) : received;
  const type = drawableType(bytes, ref.k !== undefined);
  return type ? URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type })) : null;
}

export function emojiImage(ref: EmojiRef): Promise<string | null> {
  const cacheKey = `${ref.p} ${ref.i} ${ref.k ?? ""}`;
  let image = images.get(cacheKey);
  if (!image) {
    image = fetchImage(ref).catch(() => null);
    images.set(cacheKey, image);
  }
  return image;
}
