// The refusals of preparation decided before any decoding, and the shown size of EXIF-rotated photos.
import { Blob as NodeBlob } from "node:buffer";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, test, vi } from "vitest";
import { jpegOrientation, shownSize } from "./exif-orientation";

// jsdom's Blob cannot be read back; the webview's and node's can.
vi.stubGlobal("Blob", NodeBlob);
vi.mock("../session/account-limits", () => ({ accountLimit: async () => 1_000_000 }));

const { prepareAttachment } = await import("./prepare-attachment");
const { prepareProfilePhoto } = await import("./prepare-profile-photo");

const fixture = (name: string) => new Blob([readFileSync(join(__dirname, "../../test/fixtures/files", name))]);

describe("prepareAttachment", () => {
  test.each([
    ["an empty file", new Blob([]), "standard", "This file is empty."],
    ["a file above the account's limit", new Blob([new Uint8Array(1_000_001)]), "standard", "Files can be up to 977 KB."],
    ["an unknown kind", new Blob(["plain text"]), "file", "Only photos (JPEG, PNG, WebP), PDF and ZIP files can be sent."],
    ["9000 × 100", fixture("wide.png"), "standard", "This image is too large to send as a photo."],
    ["9000 × 100 in HD", fixture("wide.png"), "hd", "This image is too large to send as a photo."],
    ["a JPEG whose frame lies past 256 KiB", fixture("late-frame.jpg"), "standard", "This image is too large to send as a photo."],
  ] as const)("refuses %s", async (_, file, quality, message) => {
    await expect(prepareAttachment(file, "x.bin", quality)).rejects.toMatchObject({ name: "NotAllowed", message });
  });

  test("an original file, a PDF and a ZIP pass byte for byte under their sniffed kind and cleaned name", async () => {
    const wide = fixture("wide.png");
    expect(await prepareAttachment(wide, "../wide.jpg", "file")).toEqual({ kind: "image/png", name: "wide.png", data: wide, size: wide.size });
    const pdf = fixture("document.pdf");
    expect(await prepareAttachment(pdf, ".report.zip")).toMatchObject({ kind: "application/pdf", name: "report.pdf", data: pdf });
    expect(await prepareAttachment(fixture("archive.zip"), "\u202Egpj.exe")).toMatchObject({ kind: "application/zip", name: "gpj.zip" });
  });
});

test.each([
  ["a PDF", fixture("document.pdf"), "Choose a JPEG, PNG or WebP photo."],
  ["9000 × 100", fixture("wide.png"), "This image is too large."],
  ["a late frame", fixture("late-frame.jpg"), "This image is too large."],
])("prepareProfilePhoto refuses %s", async (_, file, message) => {
  await expect(prepareProfilePhoto(file, 640)).rejects.toMatchObject({ name: "NotAllowed", message });
});

test("the EXIF-rotated fixture is shown portrait", async () => {
  const head = new Uint8Array(await fixture("rotated.jpg").arrayBuffer());
  expect(jpegOrientation(head)).toBe(6);
  expect(shownSize({ w: 60, h: 40 }, 6)).toEqual({ w: 40, h: 60 });
  expect(shownSize({ w: 60, h: 40 }, 3)).toEqual({ w: 60, h: 40 });
  expect(jpegOrientation(new Uint8Array(await fixture("late-frame.jpg").arrayBuffer()))).toBe(1);
  expect(jpegOrientation(head.subarray(0, 30))).toBe(1);
});
