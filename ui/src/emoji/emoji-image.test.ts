// The encoding ladder of emoji preparation on a stand-in canvas: the qualities in turn, one PNG
// encode where the canvas has no WebP, and the checks that come before any decoding.
import { Blob as NodeBlob } from "node:buffer";
import { afterEach, describe, expect, it, vi } from "vitest";
import { pngHeader } from "../../test/image-headers";
import { CANNOT_SHRINK, EMOJI_QUALITIES, emojiImageBytes, NO_CANVAS } from "./emoji-image";

/** A blob (node's, which reads its bytes) whose size reads as given. */
function source(head: Uint8Array, size = head.length): Blob {
  const blob = new NodeBlob([head]) as unknown as Blob;
  Object.defineProperty(blob, "size", { value: size });
  return blob;
}

interface Encoding {
  type: string;
  quality?: number;
}

/** A canvas whose encoder answers `answer(encoding)`; records what it was asked and what was drawn. */
function standIn(answer: (encoding: Encoding) => { type: string; size: number }) {
  const asked: Encoding[] = [];
  const drawn: number[][] = [];
  class StandInCanvas {
    getContext() {
      return { drawImage: (_image: unknown, ...box: number[]) => drawn.push(box), imageSmoothingQuality: "low" };
    }
    async convertToBlob(encoding: Encoding) {
      asked.push(encoding);
      const { type, size } = answer(encoding);
      return new NodeBlob([new Uint8Array(size)], { type });
    }
  }
  vi.stubGlobal("OffscreenCanvas", StandInCanvas);
  const decode = vi.fn(async () => ({ width: 1000, height: 500, close: vi.fn() }));
  vi.stubGlobal("createImageBitmap", decode);
  return { asked, drawn, decode };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("emoji preparation", () => {
  it("fits the picture centred and takes the first quality within 65,536 bytes", async () => {
    const canvas = standIn(({ quality }) => ({ type: "image/webp", size: quality! > 0.7 ? 70_000 : 60_000 }));
    const made = await emojiImageBytes(source(pngHeader(1000, 500)));
    expect(made).toHaveLength(60_000);
    expect(canvas.asked.map((encoding) => encoding.quality)).toEqual([0.92, 0.8, 0.65]);
    expect(canvas.drawn).toEqual([[0, 32, 128, 64]]);
  });

  it("fails after every quality stays too large", async () => {
    const canvas = standIn(() => ({ type: "image/webp", size: 65_537 }));
    await expect(emojiImageBytes(source(pngHeader(64, 64)))).rejects.toThrow(CANNOT_SHRINK);
    expect(canvas.asked.map((encoding) => encoding.quality)).toEqual([...EMOJI_QUALITIES]);
  });

  it.each([
    ["small enough", 40_000, null],
    ["too large", 70_000, CANNOT_SHRINK],
  ])("encodes once where the canvas answers PNG (%s)", async (_, size, failure) => {
    const canvas = standIn(() => ({ type: "image/png", size }));
    const made = emojiImageBytes(source(pngHeader(64, 64)));
    if (failure) await expect(made).rejects.toThrow(failure);
    else expect(await made).toHaveLength(size);
    expect(canvas.asked).toHaveLength(1);
  });

  it.each([
    ["a source above 20,971,520 bytes", source(pngHeader(64, 64), 20_971_521), "too large"],
    ["a header of 20000 × 20000", source(pngHeader(20_000, 20_000)), "too large"],
    ["bytes of no image", source(new Uint8Array(40).fill(3)), "not an image"],
    ["a PDF", source(new TextEncoder().encode("%PDF-1.7 and more bytes here")), "not an image"],
  ])("refuses %s before decoding", async (_, blob, failure) => {
    const canvas = standIn(() => ({ type: "image/webp", size: 10 }));
    await expect(emojiImageBytes(blob)).rejects.toThrow(failure);
    expect(canvas.decode).not.toHaveBeenCalled();
  });

  it("fails without a canvas", async () => {
    standIn(() => ({ type: "image/webp", size: 10 }));
    vi.stubGlobal("OffscreenCanvas", undefined);
    await expect(emojiImageBytes(source(pngHeader(64, 64)))).rejects.toThrow(NO_CANVAS);
  });
});
