// Stand-in images for the web host of development and test builds, drawn from the glyphs of Debian's
// Noto Color Emoji: "/emoji/3d/<c>.webp" and "/status/<code>.still.webp" are the glyph, and
// "/status/<code>.webp" a short bounce of it, made with Debian's webp tools.
import { execFile } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import type { EmojiData } from "../src/emoji/dataset";
import { ColorBitmapFont } from "./color-bitmap-font";

const run = promisify(execFile);

export const EMOJI_FONT_FILE = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

/** The bounce: vertical offsets of the glyph on its canvas (even, as WebP frames need) and durations. */
const BOUNCE: ReadonlyArray<[number, number]> = [
  [16, 260],
  [10, 70],
  [4, 70],
  [0, 110],
  [4, 70],
  [10, 70],
  [16, 200],
];

/** Glyph ids of each text, shaped by HarfBuzz with the font's ligatures. */
export async function shapeTexts(fontFile: string, texts: string[], workDir: string): Promise<number[][]> {
  const input = join(workDir, "texts.txt");
  writeFileSync(input, `${texts.join("\n")}\n`);
  const { stdout } = await run(
    "hb-shape",
    ["--no-positions", "--no-clusters", "--no-glyph-names", `--text-file=${input}`, fontFile],
    { maxBuffer: 16 * 1024 * 1024 },
  );
  const lines = stdout.trim().split("\n");
  if (lines.length !== texts.length) throw new Error(`hb-shape answered ${lines.length} lines for ${texts.length} texts`);
  return lines.map((line) => line.replace(/^\[|\]$/g, "").split("|").map(Number));
}

/** Runs the jobs, at most `limit` at a time. */
async function pool(jobs: Array<() => Promise<unknown>>, limit: number): Promise<void> {
  let next = 0;
  const worker = async () => {
    while (next < jobs.length) await jobs[next++]!();
  };
  await Promise.all(Array.from({ length: Math.min(limit, jobs.length) }, worker));
}

export interface ImageSummary {
  files: number;
  bytes: number;
}

/** Writes every image of the data's 3D and animated lists under `outDir`; a text that is not one glyph fails. */
export async function writeEmojiImages(data: EmojiData, outDir: string, fontFile = EMOJI_FONT_FILE): Promise<ImageSummary> {
  const font = new ColorBitmapFont(readFileSync(fontFile));
  const work = mkdtempSync(join(tmpdir(), "velmor-emoji-"));
  try {
    const animated = data.animatedEmojiGroups.flatMap((group) => group.emoji);
    const texts = [...new Set([...data.EmojiDataset.map((record) => record.g), ...animated])];
    const shaped = await shapeTexts(fontFile, texts, work);
    const glyphs = new Map<string, number>();
    const faults: string[] = [];
    texts.forEach((text, at) => {
      const ids = shaped[at]!;
      if (ids.length !== 1 || ids[0] === 0 || !font.png(ids[0]!)) {
        faults.push(`${text} (${Array.from(text, (c) => c.codePointAt(0)!.toString(16)).join("_")}): ${ids.length} glyphs [${ids.join(", ")}]`);
      } else glyphs.set(text, ids[0]!);
    });
    if (faults.length) throw new Error(`emoji images: not one glyph of ${fontFile}:\n  ${faults.join("\n  ")}`);

    // The host serves exactly these lists: nothing of an earlier build stays.
    rmSync(join(outDir, "emoji"), { recursive: true, force: true });
    rmSync(join(outDir, "status"), { recursive: true, force: true });
    mkdirSync(join(outDir, "emoji", "3d"), { recursive: true });
    mkdirSync(join(outDir, "status"), { recursive: true });
    const stills = new Map<number, string>();
    const still = async (glyph: number) => {
      const png = join(work, `${glyph}.png`);
      const webp = join(work, `${glyph}.webp`);
      writeFileSync(png, font.png(glyph)!);
      await run("cwebp", ["-quiet", "-q", "85", "-alpha_q", "100", png, "-o", webp]);
      stills.set(glyph, webp);
    };
    await pool([...new Set(glyphs.values())].map((glyph) => () => still(glyph)), 8);

    const outputs: string[] = [];
    const copy = (glyph: number, file: string) => {
      writeFileSync(file, readFileSync(stills.get(glyph)!));
      outputs.push(file);
    };
    for (const record of data.EmojiDataset) copy(glyphs.get(record.g)!, join(outDir, "emoji", "3d", `${record.c}.webp`));
    const codes = data.animatedEmojiCodes;
    animated.forEach((emoji, at) => copy(glyphs.get(emoji)!, join(outDir, "status", `${codes[at]}.still.webp`)));
    await pool(
      animated.map((emoji, at) => async () => {
        const frame = stills.get(glyphs.get(emoji)!)!;
        const file = join(outDir, "status", `${codes[at]}.webp`);
        const frames = BOUNCE.flatMap(([y, ms]) => ["-frame", frame, `+${ms}+0+${y}+1-b`]);
        await run("webpmux", [...frames, "-loop", "0", "-bgcolor", "0,0,0,0", "-o", file]);
        outputs.push(file);
      }),
      8,
    );
    return { files: outputs.length, bytes: outputs.reduce((sum, file) => sum + readFileSync(file).length, 0) };
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}
