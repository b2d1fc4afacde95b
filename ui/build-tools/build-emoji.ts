// Writes the web client's emoji data module and the web host's stand-in images into the build tree,
// and prints what they hold:
//   vite-node build-tools/build-emoji.ts --out DIR [--images DIR] [--3d-list FILE] [--animated-list FILE]
// The lists (one file code a line) are a deployment's manifests of what its web host serves; without
// them the defaults of the data's rules stand.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { brotliCompressSync } from "node:zlib";
import { buildCheckedEmojiData, emojiDataModule, readEmojiSources } from "./emoji-data";
import { writeEmojiImages } from "./emoji-images";

const { values } = parseArgs({
  options: {
    out: { type: "string" },
    images: { type: "string" },
    "3d-list": { type: "string" },
    "animated-list": { type: "string" },
  },
  strict: true,
});
if (!values.out) {
  console.error("build-emoji: --out DIR is required");
  process.exit(2);
}

const codeList = (file: string | undefined) =>
  file ? new Set(readFileSync(file, "utf8").split("\n").map((line) => line.trim()).filter(Boolean)) : undefined;
const threeDCodes = codeList(values["3d-list"]);
const animatedCodes = codeList(values["animated-list"]);

const data = buildCheckedEmojiData(readEmojiSources({ ...(threeDCodes ? { threeDCodes } : {}), ...(animatedCodes ? { animatedCodes } : {}) }));
const module = emojiDataModule(data);
mkdirSync(values.out, { recursive: true });
writeFileSync(join(values.out, "emoji-data.js"), module);

const kib = (bytes: number) => `${(bytes / 1024).toFixed(1)} KiB`;
const distinctPicker = new Set(data.pickerGroups.flatMap((group) => group.emoji)).size;
console.log(
  `emoji data: ${data.EmojiDataset.length} 3D records, ${Object.keys(data.emojiKeywords).length} keyword entries, ` +
    `${data.animatedEmojiCodes.length} animated emoji in ${data.animatedEmojiGroups.length} groups, ` +
    `${distinctPicker} picker emoji in ${data.pickerGroups.length} groups`,
);
console.log(`emoji data: adds ${kib(Buffer.byteLength(module))} to the page, ${kib(brotliCompressSync(module).length)} compressed`);

if (values.images) {
  const images = await writeEmojiImages(data, values.images);
  console.log(`emoji images: ${images.files} files, ${kib(images.bytes)}, for the local web host only`);
}
