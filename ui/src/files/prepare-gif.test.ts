import { Blob as NodeBlob } from "node:buffer";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test, vi } from "vitest";
import { prepareGif } from "./prepare-gif";

// jsdom's Blob cannot be read back; the webview's and node's can.
vi.stubGlobal("Blob", NodeBlob);

const fixture = () => new Uint8Array(readFileSync(join(__dirname, "../../test/fixtures/files/exif-xmp.webp")));
const u32le = (bytes: Uint8Array, at: number) => new DataView(bytes.buffer, bytes.byteOffset).getUint32(at, true);

function tags(bytes: Uint8Array): string[] {
  const found: string[] = [];
  for (let at = 12; at + 8 <= bytes.length; at += 8 + u32le(bytes, at + 4) + (u32le(bytes, at + 4) % 2)) {
    found.push(String.fromCharCode(...bytes.subarray(at, at + 4)));
  }
  return found;
}

test("EXIF and XMP are dropped, the VP8X flags cleared and the RIFF length rewritten; every other chunk kept", async () => {
  const source = fixture();
  expect(tags(source)).toEqual(expect.arrayContaining(["VP8X", "ANIM", "ANMF", "EXIF", "XMP "]));
  expect(source[20]! & 0x0c).toBe(0x0c);
  const prepared = await prepareGif(new Blob([source]));
  const bytes = new Uint8Array(await prepared.data.arrayBuffer());
  expect(tags(bytes)).toEqual(tags(source).filter((tag) => tag !== "EXIF" && tag !== "XMP "));
  expect(bytes[20]! & 0x0c).toBe(0);
  expect(bytes[20]! | 0x0c).toBe(source[20]);
  expect(u32le(bytes, 4)).toBe(bytes.length - 8);
  expect(prepared).toMatchObject({ kind: "image/webp", name: "gif.webp", size: bytes.length, w: 20, h: 10 });
});

const broken = () => {
  const bytes = fixture();
  new DataView(bytes.buffer).setUint32(16, 1_000_000, true);
  return bytes;
};

test.each([
  ["empty", new Uint8Array()],
  ["above 6 MiB", new Uint8Array(6_291_457)],
  ["a PNG", new Uint8Array(readFileSync(join(__dirname, "../../test/fixtures/files/transparent.png")))],
  ["a chunk running past the end", broken()],
  ["a canvas beyond 8192", (() => { const bytes = fixture(); bytes.set([0xff, 0x3f, 0], 24); return bytes; })()],
])("%s is refused", async (_, bytes) => {
  await expect(prepareGif(new Blob([bytes]))).rejects.toMatchObject({ name: "NotAllowed", message: "This GIF can’t be sent." });
});
