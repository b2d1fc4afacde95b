import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { EmojiImages } from "../src/emoji-images.ts";
import { Pages } from "../src/pages.ts";
import { useService } from "./helpers.ts";

const dir = mkdtempSync(join(tmpdir(), "velmor-emoji-"));
mkdirSync(join(dir, "emoji", "3d"), { recursive: true });
mkdirSync(join(dir, "status"));
writeFileSync(join(dir, "emoji", "3d", "1f600.webp"), "3d grin");
writeFileSync(join(dir, "emoji", "3d", "1f600.still.webp"), "not a 3D name");
writeFileSync(join(dir, "status", "263a_fe0f.webp"), "moving smile");
writeFileSync(join(dir, "status", "263a_fe0f.still.webp"), "still smile");
writeFileSync(join(dir, "status", "notes.txt"), "not an image");
const pages = mkdtempSync(join(tmpdir(), "velmor-pages-"));
writeFileSync(join(pages, "index.html"), "<html><body>start</body></html>");

const { url } = useService({ emojiImages: new EmojiImages(dir), pages: new Pages(pages, "localhost") });

test("the web host serves exactly the drawn emoji images", async () => {
  const cases: Array<[string, number, string]> = [
    ["/emoji/3d/1f600.webp", 200, "3d grin"],
    ["/status/263a_fe0f.webp", 200, "moving smile"],
    ["/status/263a_fe0f.still.webp", 200, "still smile"],
    ["/emoji/3d/1f600.still.webp", 404, ""],
    ["/emoji/3d/1f601.webp", 404, ""],
    ["/status/notes.txt", 404, ""],
    ["/status/..%2F..%2Findex.html", 404, ""],
    ["/emoji/3d/1F600.webp", 404, ""],
  ];
  for (const [path, status, body] of cases) {
    const response = await fetch(url() + path);
    assert.equal(response.status, status, path);
    assert.equal(await response.text(), body, path);
    if (status === 200) assert.equal(response.headers.get("content-type"), "image/webp", path);
  }
  // other paths still reach the pages
  assert.match(await (await fetch(url() + "/chats")).text(), /start/);
});

test("a directory without the image folders is refused at start", () => {
  assert.throws(() => new EmojiImages(pages), /does not exist/);
});
