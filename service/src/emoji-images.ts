// The web host's emoji images: "/emoji/3d/<c>.webp", "/status/<code>.webp" and
// "/status/<code>.still.webp", exactly the files the build drew into one directory
// (ui/build-tools/build-emoji.ts). Request paths only look up that listing; none reaches the disk.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Reply } from "./http.ts";

const IMAGE_PATH = /^\/(emoji\/3d|status)\/([0-9a-f]{2,6}(?:_[0-9a-f]{2,6}){0,4})(\.still)?\.webp$/;

export class EmojiImages {
  private readonly files = new Map<string, string>();

  constructor(dir: string) {
    for (const folder of ["emoji/3d", "status"]) {
      const path = join(dir, folder);
      if (!existsSync(path)) throw new Error(`emoji images: ${path} does not exist`);
      for (const name of readdirSync(path)) {
        const requestPath = `/${folder}/${name}`;
        const image = IMAGE_PATH.exec(requestPath);
        if (image && !(image[1] === "emoji/3d" && image[3])) this.files.set(requestPath, join(path, name));
      }
    }
  }

  get count(): number {
    return this.files.size;
  }

  /** The image of a request path; a 404 for other paths under the image folders; else undefined. */
  serve(path: string): Reply | undefined {
    if (!path.startsWith("/emoji/") && !path.startsWith("/status/")) return undefined;
    const file = this.files.get(path);
    if (!file) return { status: 404, body: "", headers: { "Content-Type": "text/plain" } };
    return {
      status: 200,
      body: readFileSync(file),
      headers: { "Content-Type": "image/webp", "Cache-Control": "public, max-age=86400" },
    };
  }
}
