// The service's web host in the browser tests: the web host the pages were built for, answering
// with the build's stand-in emoji images from the build tree.
import { existsSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import type { BrowserContext } from "playwright-core";

export const WEB_HOST = process.env.VELMOR_WEB_HOST ?? "localhost:8443";
const IMAGES = resolve(process.env.VELMOR_EMOJI_IMAGES ?? "../build/emoji/web-host");
const IMAGE_PATH = /^\/(emoji\/3d|status)\/[0-9a-f_]+(\.still)?\.webp$/;

/** Answers the web host's image requests from the build tree; each path it lacks goes to `missing`. */
export async function serveWebHost(context: BrowserContext, missing: string[] = []): Promise<void> {
  await context.route(`https://${WEB_HOST}/**`, async (route) => {
    const path = new URL(route.request().url()).pathname;
    const file = join(IMAGES, path);
    if (!IMAGE_PATH.test(path) || !existsSync(file)) {
      missing.push(path);
      return route.fulfill({ status: 404, body: "" });
    }
    return route.fulfill({ status: 200, contentType: "image/webp", body: readFileSync(file) });
  });
}
