// The GIFs of the local service: the animated WebPs in fixtures/gifs ("<id>.webp" and "<id>.preview.webp"),
// searched by the words of their ids, and the switch that turns GIF search off.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

const GIF_DIR = join(import.meta.dirname, "..", "fixtures", "gifs");
const FULL_NAME = /^([a-z0-9-]+)\.webp$/;

export interface Gif {
  id: string;
  width: number;
  height: number;
  full: Buffer;
  preview: Buffer;
}

/** Width and height of an extended ("VP8X") WebP; the fixtures are all animated, so all extended. */
function canvasSize(webp: Buffer): { width: number; height: number } {
  if (webp.toString("latin1", 12, 16) !== "VP8X") throw new Error("gif library: not an extended WebP");
  return { width: 1 + webp.readUIntLE(24, 3), height: 1 + webp.readUIntLE(27, 3) };
}

function loadGifs(): Gif[] {
  return readdirSync(GIF_DIR)
    .flatMap((name) => FULL_NAME.exec(name)?.[1] ?? [])
    .sort()
    .map((id) => {
      const full = readFileSync(join(GIF_DIR, `${id}.webp`));
      return { id, ...canvasSize(full), full, preview: readFileSync(join(GIF_DIR, `${id}.preview.webp`)) };
    });
}

export class GifLibrary {
  enabled = true;
  private gifs: Gif[] | undefined;

  clear(): void {
    this.enabled = true;
  }

  private all(): Gif[] {
    return (this.gifs ??= loadGifs());
  }

  /** The GIFs whose id has a word starting with every word of the query, in id order; all for an empty query. */
  search(query: string): Gif[] {
    const words = query.toLowerCase().split(/[^a-z0-9]+/).filter((word) => word !== "");
    return this.all().filter((gif) => {
      const own = gif.id.split("-");
      return words.every((word) => own.some((part) => part.startsWith(word)));
    });
  }

  get(id: string): Gif | undefined {
    return this.all().find((gif) => gif.id === id);
  }
}
