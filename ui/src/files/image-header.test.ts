import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, test } from "vitest";
import { imageSize, imageSizeAllowed, sniffKind } from "./image-header";
import { SNIFF_BYTES } from "./limits";

const fixture = (name: string) => new Uint8Array(readFileSync(join(__dirname, "../../test/fixtures/files", name)));
const bytes = (...parts: Array<number[] | string>) =>
  new Uint8Array(parts.flatMap((part) => (typeof part === "string" ? [...part].map((c) => c.charCodeAt(0)) : part)));
const u32le = (value: number) => [value & 255, (value >>> 8) & 255, (value >>> 16) & 255, value >>> 24];

test.each([
  ["rotated.jpg", "image/jpeg"],
  ["transparent.png", "image/png"],
  ["exif-xmp.webp", "image/webp"],
  ["document.pdf", "application/pdf"],
  ["archive.zip", "application/zip"],
])("sniffKind of %s is %s", (name, kind) => {
  expect(sniffKind(fixture(name))).toBe(kind);
});

test.each([
  ["empty zip", bytes([0x50, 0x4b, 0x05, 0x06])],
  ["too short for JPEG", bytes([0xff, 0xd8])],
  ["RIFF but not WebP", bytes("RIFF", [0, 0, 0, 0], "WAVE")],
  ["PDF without the dash", bytes("%PDF")],
  ["plain text", bytes("hello")],
  ["nothing", bytes()],
])("sniffKind(%s)", (name, input) => {
  expect(sniffKind(input)).toBe(name === "empty zip" ? "application/zip" : undefined);
});

const jpegSegment = (marker: number, length: number) => [0xff, marker, length >> 8, length & 255, ...new Array<number>(length - 2).fill(0)];
const jpegFrame = (marker: number, w: number, h: number) => [0xff, marker, 0, 11, 8, h >> 8, h & 255, w >> 8, w & 255, 1, 1, 0x11, 0];

describe("imageSize", () => {
  test.each([
    ["PNG", bytes([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], [0, 0, 0, 13], "IHDR", [0, 0, 0x23, 0x28, 0, 0, 0, 100]), "image/png", { w: 9000, h: 100 }],
    ["VP8X", bytes("RIFF", u32le(30), "WEBPVP8X", u32le(10), [0, 0, 0, 0], [0x1f, 0x03, 0], [0xff, 0x01, 0]), "image/webp", { w: 800, h: 512 }],
    ['"VP8 "', bytes("RIFF", u32le(30), "WEBPVP8 ", u32le(10), [0, 0, 0, 0x9d, 0x01, 0x2a], [0x40, 0xc1], [0x20, 0x40]), "image/webp", { w: 320, h: 32 }],
    ["VP8L", bytes("RIFF", u32le(30), "WEBPVP8L", u32le(10), [0x2f], u32le((63 << 14) | 99)), "image/webp", { w: 100, h: 64 }],
    ["JPEG with APPn and C4/C8/CC first", bytes([0xff, 0xd8], jpegSegment(0xe1, 20), jpegSegment(0xc4, 6), jpegSegment(0xc8, 4), jpegSegment(0xcc, 4), jpegFrame(0xc2, 640, 480)), "image/jpeg", { w: 640, h: 480 }],
    ["JPEG cut inside the frame", bytes([0xff, 0xd8], jpegSegment(0xe0, 16), [0xff, 0xc0, 0, 11, 8, 1]), "image/jpeg", undefined],
    ["JPEG without a frame", bytes([0xff, 0xd8], jpegSegment(0xe0, 16), [0xff, 0xda, 0, 8, 1, 2, 3, 4, 5, 6]), "image/jpeg", undefined],
    ["PNG cut short", bytes([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], [0, 0, 0, 13], "IHDR", [0, 0]), "image/png", undefined],
    ["VP8X cut short", bytes("RIFF", u32le(30), "WEBPVP8X", u32le(10), [0, 0, 0, 0, 0x1f]), "image/webp", undefined],
    ["WebP of another tag", bytes("RIFF", u32le(30), "WEBPALPH", u32le(10), new Array<number>(12).fill(1)), "image/webp", undefined],
    ["a PDF", fixture("document.pdf"), "application/pdf", undefined],
  ] as const)("%s", (_, input, kind, size) => {
    expect(imageSize(input, kind)).toEqual(size);
  });

  test("the fixtures' headers", () => {
    expect(imageSize(fixture("rotated.jpg"), "image/jpeg")).toEqual({ w: 60, h: 40 });
    expect(imageSize(fixture("transparent.png"), "image/png")).toEqual({ w: 32, h: 32 });
    expect(imageSize(fixture("wide.png"), "image/png")).toEqual({ w: 9000, h: 100 });
    expect(imageSize(fixture("exif-xmp.webp"), "image/webp")).toEqual({ w: 20, h: 10 });
    const late = fixture("late-frame.jpg");
    expect(imageSize(late, "image/jpeg")).toEqual({ w: 16, h: 16 });
    expect(imageSize(late.subarray(0, SNIFF_BYTES), "image/jpeg")).toBeUndefined();
  });
});

test.each([
  [{ w: 8192, h: 4882 }, true],
  [{ w: 8192, h: 4883 }, false],
  [{ w: 8193, h: 1 }, false],
  [{ w: 1, h: 8193 }, false],
  [{ w: 0, h: 10 }, false],
  [{ w: 10, h: 0 }, false],
  [{ w: 1, h: 1 }, true],
])("imageSizeAllowed(%j) is %s", (size, allowed) => {
  expect(imageSizeAllowed(size)).toBe(allowed);
});
