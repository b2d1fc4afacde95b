// Photo preparation in Chromium on the fixtures: the shown orientation, transparency on white, never enlarged, the
// long-side ladder, and the profile photo's centred square.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import type { FilesHarness } from "../harness/files/main";
import { startHarness, type Harness } from "./harness-page";

let harness: Harness;
const fixture = (name: string) => Array.from(readFileSync(join(__dirname, "../test/fixtures/files", name)));
const call = <K extends keyof FilesHarness>(name: K, ...args: Parameters<FilesHarness[K]>) =>
  harness.page.evaluate(
    ([method, rest]) => (window as unknown as { velmorHarness: Record<string, (...a: unknown[]) => unknown> }).velmorHarness[method]!(...rest),
    [name, args] as const,
  ) as ReturnType<FilesHarness[K]>;

beforeAll(async () => {
  harness = await startHarness("files");
});
afterAll(() => harness?.close());

const near = (rgba: number[] | undefined, rgb: [number, number, number]) =>
  rgba !== undefined && rgb.every((value, index) => Math.abs(rgba[index]! - value) <= 40);

describe("prepareAttachment in Chromium", () => {
  test("an EXIF orientation 6 photo comes out portrait and upright: red on top, blue below", async () => {
    const photo = await call("attachment", fixture("rotated.jpg"), "rotated.jpg", "standard", [[20, 5], [20, 55]]);
    expect(photo).toMatchObject({ kind: "image/jpeg", name: "photo.jpg", w: 40, h: 60 });
    expect(near(photo.samples[0], [255, 0, 0])).toBe(true);
    expect(near(photo.samples[1], [0, 0, 255])).toBe(true);
  });

  test("a transparent PNG arrives as a JPEG on white", async () => {
    const photo = await call("attachment", fixture("transparent.png"), "t.png", "standard", [[1, 1], [16, 16]]);
    expect(photo).toMatchObject({ kind: "image/jpeg", w: 32, h: 32 });
    expect(near(photo.samples[0], [255, 255, 255])).toBe(true);
    expect(near(photo.samples[1], [128, 128, 128])).toBe(true);
  });

  test.each([
    [1000, 500, "standard", 1000, 500],
    [5000, 2500, "standard", 1280, 640],
    [5000, 2500, "hd", 2560, 1280],
  ] as const)("%i × %i (%s) becomes %i × %i", async (w, h, quality, outW, outH) => {
    const png = await call("drawn", w, h, "image/png");
    const photo = await call("attachment", png, "big.png", quality, [[1, 1], [outW - 2, 1]]);
    expect(photo).toMatchObject({ w: outW, h: outH });
    expect(near(photo.samples[0], [255, 0, 0]) && near(photo.samples[1], [0, 0, 255])).toBe(true);
  });
});

test("the profile photo is the centred square at the asked side, upright", async () => {
  const png = await call("drawn", 300, 100, "image/png");
  const photo = await call("profilePhoto", png, 640, [[50, 50]]);
  expect(photo).toMatchObject({ w: 100, h: 100 });
  // the centre square of a red-left, blue-right picture straddles the halves: its left is red, its right blue
  const sides = await call("profilePhoto", png, 64, [[2, 32], [61, 32]]);
  expect(sides).toMatchObject({ w: 64, h: 64 });
  expect(near(sides.samples[0], [255, 0, 0]) && near(sides.samples[1], [0, 0, 255])).toBe(true);
  const rotated = await call("profilePhoto", fixture("rotated.jpg"), 640, [[20, 2], [20, 37]]);
  expect(rotated).toMatchObject({ w: 40, h: 40 });
  expect(near(rotated.samples[0], [255, 0, 0]) && near(rotated.samples[1], [0, 0, 255])).toBe(true);
});
