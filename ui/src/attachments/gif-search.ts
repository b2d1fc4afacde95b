// GIF search and media over "/v1/gifs/": pages of GIFs, their images as blobs, and whether search is on.
import { apiClient } from "../api/client";
import { ApiError } from "../api/api-error";
import { expectData } from "../api/expect-data";
import { withSession } from "../session/with-session";

export interface Gif {
  id: string;
  width: number;
  height: number;
}

export interface GifPage {
  gifs: Gif[];
  /** The offset of the next page; null at the end. */
  next: number | null;
}

const positive = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value > 0;

/** The page as the panel can use it: entries without a text id or positive sizes dropped; a `next` that is no whole number ends paging. */
export function gifPageOf(answer: unknown): GifPage {
  const record = (typeof answer === "object" && answer !== null ? answer : {}) as { gifs?: unknown; next?: unknown };
  const gifs = (Array.isArray(record.gifs) ? record.gifs : []).flatMap((item: unknown): Gif[] => {
    const { id, width, height } = (typeof item === "object" && item !== null ? item : {}) as Record<string, unknown>;
    return typeof id === "string" && id !== "" && positive(width) && positive(height) ? [{ id, width, height }] : [];
  });
  const next = Number.isSafeInteger(record.next) && (record.next as number) >= 0 ? (record.next as number) : null;
  return { gifs, next };
}

const isGifsOff = (error: unknown) => error instanceof ApiError && error.code === "gifs_off";

/** One page of GIFs for the query from the offset; null when GIF search is switched off. */
export async function searchGifs(query: string, offset: number): Promise<GifPage | null> {
  try {
    const answer = await withSession(() => expectData(apiClient().GET("/v1/gifs/search", { params: { query: { q: query, offset } } })));
    return gifPageOf(answer);
  } catch (error) {
    if (isGifsOff(error)) return null;
    throw error;
  }
}

export async function fetchGifMedia(id: string, size: "preview" | "full"): Promise<Blob> {
  const data = await withSession(() =>
    expectData(apiClient().GET("/v1/gifs/media/{id}/{size}", { params: { path: { id, size } }, parseAs: "blob" })),
  );
  return data as Blob;
}

let availability: Promise<boolean> | null = null;

/** Whether GIF search answers, asked once per page; "gifs_off" holds for the page, another failure is asked again next time. */
export function gifSearchAvailable(): Promise<boolean> {
  availability ??= searchGifs("", 0).then(
    (page) => page !== null,
    () => {
      availability = null;
      return false;
    },
  );
  return availability;
}

/** Two columns: each GIF into the one whose total of height / width is smaller, the first on a tie. */
export function gifColumns(gifs: readonly Gif[]): [Gif[], Gif[]] {
  const columns: [Gif[], Gif[]] = [[], []];
  const totals = [0, 0];
  for (const gif of gifs) {
    const column = totals[1]! < totals[0]! ? 1 : 0;
    columns[column].push(gif);
    totals[column]! += gif.height / Math.max(1, gif.width);
  }
  return columns;
}
