import { describe, expect, test } from "vitest";
import type { Attachment } from "../message";
import { albumLayout, albumRows } from "./album-rows";
import { gifColumns, gifPageOf } from "./gif-search";
import { fileTypeLabel, loadsByItself, mediaLayout } from "./media-layout";
import { usageOf, usageShare } from "./storage-usage";
import { moved, roomFor, withQuality, DEFAULT_TRAY_OPTIONS } from "./tray-items";
import { arrowStep, stepWithin, swipeStep } from "./viewer-moves";

const file = (n: number, fields: Partial<Attachment> = {}): Attachment => ({
  fileId: `00000000-0000-4000-8000-${String(n).padStart(12, "0")}`,
  key: "k".repeat(43),
  kind: "image/jpeg",
  name: `photo-${n}.jpg`,
  size: 1000,
  ...fields,
});

describe("albums", () => {
  test.each([
    [1, [1]],
    [2, [2]],
    [3, [1, 2]],
    [4, [2, 2]],
    [5, [2, 3]],
    [6, [3, 3]],
    [7, [3, 4]],
    [8, [2, 3, 3]],
    [9, [3, 3, 3]],
    [10, [3, 3, 4]],
  ])("%i photos stand in rows of %j, every photo once and in order", (count, rows) => {
    expect(albumRows(count)).toEqual(rows);
    const photos = Array.from({ length: count }, (_, index) => index);
    const layout = albumLayout(photos);
    expect(layout.map((row) => row.length)).toEqual(rows);
    expect(layout.flat()).toEqual(photos);
  });

  test("above ten the rows of ten hold every photo; none gives no rows", () => {
    expect(albumLayout(Array.from({ length: 12 }, (_, index) => index)).flat()).toHaveLength(12);
    expect(albumLayout([])).toEqual([]);
  });

  test.each([
    ["two photos", [file(1), file(2)], 2, 0, 0],
    ["one photo", [file(1)], 0, 1, 0],
    ["two photos, one view-once", [file(1), file(2, { once: true })], 0, 2, 0],
    ["a photo beside a PDF", [file(1), file(2, { kind: "application/pdf", name: "a.pdf" })], 0, 1, 1],
    ["three photos and a zip", [file(1), file(2), file(3, { kind: "image/webp" }), file(4, { kind: "application/zip" })], 3, 0, 1],
  ] as const)("%s: album %i, single photos %i, file cards %i", (_name, files, album, photos, cards) => {
    const layout = mediaLayout(files);
    expect(layout.album?.length ?? 0).toBe(album);
    expect(layout.photos).toHaveLength(photos);
    expect(layout.files).toHaveLength(cards);
  });
});

describe("automatic download and labels", () => {
  test.each([
    [{}, true, true],
    [{ size: 8_388_608 }, true, true],
    [{ size: 8_388_609 }, true, false],
    [{ once: true }, true, false],
    [{}, false, false],
  ] as const)("%j with automatic download %s loads by itself: %s", (fields, auto, loads) => {
    expect(loadsByItself(file(1, fields), auto)).toBe(loads);
  });

  test.each([
    ["application/pdf", "pdf"],
    ["application/zip", "zip"],
    ["image/png", "png"],
    ["application/", "file"],
  ])("%s is labelled %s", (kind, label) => {
    expect(fileTypeLabel(kind)).toBe(label);
  });
});

describe("moves of the viewer and the tray", () => {
  test.each([
    ["ArrowRight", false, 1],
    ["ArrowLeft", false, -1],
    ["ArrowRight", true, -1],
    ["ArrowLeft", true, 1],
    ["ArrowUp", false, 0],
  ] as const)("%s (right to left: %s) steps %i", (key, rtl, step) => {
    expect(arrowStep(key, rtl)).toBe(step);
  });

  test.each([
    [-60, false, 1],
    [60, false, -1],
    [60, true, 1],
    [-60, true, -1],
    [-49, false, 0],
    [50, false, -1],
  ] as const)("a swipe of %i px (right to left: %s) steps %i", (dx, rtl, step) => {
    expect(swipeStep(dx, rtl)).toBe(step);
  });

  test("moving stops at the ends", () => {
    expect([stepWithin(0, -1, 3), stepWithin(2, 1, 3), stepWithin(1, 1, 3)]).toEqual([0, 2, 2]);
  });
});

describe("the tray", () => {
  test.each([
    [0, 3, 3, false],
    [8, 3, 2, true],
    [10, 1, 0, true],
    [0, 11, 10, true],
  ])("holding %i, offered %i: takes %i, refused %s", (held, offered, take, refused) => {
    expect(roomFor(held, offered)).toEqual({ take, refused });
  });

  test("an item moves to its new place; a move out of range changes nothing", () => {
    expect(moved(["a", "b", "c"], 0, 2)).toEqual(["b", "c", "a"]);
    expect(moved(["a", "b", "c"], 2, 1)).toEqual(["a", "c", "b"]);
    expect(moved(["a", "b"], 1, 2)).toEqual(["a", "b"]);
  });

  test("original files drop spoiler and view-once; the other qualities keep them", () => {
    const flagged = { ...DEFAULT_TRAY_OPTIONS, spoiler: true, once: true };
    expect(withQuality(flagged, "file")).toEqual({ quality: "file", spoiler: false, once: false });
    expect(withQuality(flagged, "hd")).toEqual({ quality: "hd", spoiler: true, once: true });
  });
});

describe("service answers", () => {
  test("GIF entries without a text id or positive sizes are dropped; a next that is no whole number ends paging", () => {
    const page = gifPageOf({
      gifs: [{ id: "a", width: 10, height: 20 }, { id: 5, width: 1, height: 1 }, { id: "b", width: 0, height: 1 }, { id: "", width: 1, height: 1 }, null, { id: "c", width: 3, height: 3 }],
      next: 2.5,
    });
    expect(page).toEqual({ gifs: [{ id: "a", width: 10, height: 20 }, { id: "c", width: 3, height: 3 }], next: null });
    expect(gifPageOf({ gifs: [], next: 24 }).next).toBe(24);
    expect(gifPageOf("nonsense")).toEqual({ gifs: [], next: null });
  });

  test("GIFs fill the shorter of two columns, the first on a tie", () => {
    const gif = (id: string, width: number, height: number) => ({ id, width, height });
    const [left, right] = gifColumns([gif("tall", 1, 3), gif("a", 1, 1), gif("b", 1, 1), gif("c", 2, 1), gif("d", 1, 1), gif("e", 1, 1)]);
    expect(left.map((item) => item.id)).toEqual(["tall", "e"]);
    expect(right.map((item) => item.id)).toEqual(["a", "b", "c", "d"]);
  });

  test.each([
    [{ usedBytes: 50, quotaBytes: 100, files: 2, deleteAllEnabled: true }, 50, false],
    [{ usedBytes: 91, quotaBytes: 100 }, 91, true],
    [{ usedBytes: 300, quotaBytes: 100 }, 100, true],
    [{ usedBytes: 10, quotaBytes: 0 }, 0, false],
    [{}, 0, false],
  ])("usage %j shows %i%% (full: %s)", (answer, percent, full) => {
    expect(usageShare(usageOf(answer))).toEqual({ percent, full });
  });

  test("missing usage fields count 0", () => {
    expect(usageOf({ usedBytes: "9" })).toEqual({ usedBytes: 0, quotaBytes: 0, files: 0, deleteAllEnabled: false });
  });
});
