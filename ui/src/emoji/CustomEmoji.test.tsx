import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { EmojiRef } from "../message";
import { RichText } from "../text";
import { CustomEmoji } from "./CustomEmoji";
import { drawableType, type PackSummary } from "./custom-emoji-cache";
import { installEmojiViews } from "./text-renderer";
import { pngHeader, webpHeader } from "../../test/image-headers";

const world = vi.hoisted(() => ({
  summary: undefined as PackSummary | undefined,
  image: null as string | null,
  /** Items whose pack summary never comes. */
  held: new Set<string>(),
}));

vi.mock("./custom-emoji-cache", async (original) => ({
  ...(await original<typeof import("./custom-emoji-cache")>()),
  packSummary: (asked: EmojiRef) => (world.held.has(asked.i) ? new Promise<never>(() => {}) : Promise.resolve(world.summary)),
  emojiImage: async () => world.image,
}));

const ref: EmojiRef = { c: "party_cat", p: "5b2c9d7e-0a41-4c3e-9f61-3d2a7c8b9e10", i: "7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f" };
const summary = (fields: Partial<PackSummary> = {}): PackSummary => ({ reserved: false, blocked: false, title: "Cats", itemIds: new Set([ref.i]), ...fields });

beforeEach(() => {
  world.summary = summary();
  world.image = "blob:cat";
  world.held.clear();
});

describe("a custom emoji", () => {
  it("waits in a labelled box, then shows the image at its size", async () => {
    render(<CustomEmoji refData={ref} size={30} />);
    expect(screen.getByRole("img", { name: ":party_cat:" }).className).toContain("tw-cemoji-wait");
    const image = await waitFor(() => {
      const shown = screen.getByRole("img", { name: ":party_cat:" });
      expect(shown.tagName).toBe("IMG");
      return shown as HTMLImageElement;
    });
    expect(image.getAttribute("src")).toBe("blob:cat");
    expect([image.width, image.getAttribute("data-size"), image.draggable]).toEqual([30, "30", false]);
  });

  it("waits for another reference without showing the image of the one before", async () => {
    const { rerender } = render(<CustomEmoji refData={ref} />);
    await waitFor(() => expect(screen.getByRole("img", { name: ":party_cat:" }).tagName).toBe("IMG"));
    const other = { ...ref, c: "party_dog", i: "7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e40" };
    world.held.add(other.i);
    rerender(<CustomEmoji refData={other} />);
    expect(screen.getByRole("img", { name: ":party_dog:" }).className).toContain("tw-cemoji-wait");
    // the same fields in a new object are the same reference
    rerender(<CustomEmoji refData={{ ...ref }} />);
    await waitFor(() => expect(screen.getByRole("img", { name: ":party_cat:" }).tagName).toBe("IMG"));
    rerender(<CustomEmoji refData={{ ...ref }} />);
    expect(screen.getByRole("img", { name: ":party_cat:" }).tagName).toBe("IMG");
  });

  it.each([
    ["a blocked pack", () => (world.summary = summary({ blocked: true }))],
    ["a pack without the item", () => (world.summary = summary({ itemIds: new Set() }))],
    ["an image that failed", () => (world.image = null)],
  ])("is not available for %s", async (_, arrange) => {
    arrange();
    render(<CustomEmoji refData={ref} />);
    const gone = await screen.findByRole("img", { name: "Emoji not available" });
    expect(gone.textContent).toBe("⊘");
    expect(gone.title).toBe("Emoji not available");
  });

  it("draws a reserved pack's code as text unless the message is from staff", async () => {
    world.summary = summary({ reserved: true });
    const { container, rerender } = render(<CustomEmoji refData={ref} />);
    await waitFor(() => expect(container.textContent).toBe(":party_cat:"));
    expect(container.querySelector("img")).toBeNull();
    rerender(<CustomEmoji refData={ref} fromStaff />);
    await waitFor(() => expect(container.querySelector("img")).not.toBeNull());
  });

  it("opens from a button without the click reaching the message, also inside a message text", async () => {
    installEmojiViews();
    const onMessage = vi.fn();
    const onEmoji = vi.fn();
    render(
      <div onClick={onMessage}>
        <RichText text="look :party_cat: :other:" emoji={[ref]} onEmoji={onEmoji} onLink={() => {}} />
      </div>,
    );
    fireEvent.click(await screen.findByRole("button", { name: "Emoji :party_cat:" }));
    expect(onEmoji).toHaveBeenCalledWith(ref);
    expect(onMessage).not.toHaveBeenCalled();
    expect(document.body.textContent).toContain(":other:");
  });
});

describe("what a received item may be drawn as", () => {
  const big = (bytes: Uint8Array) => {
    const grown = new Uint8Array(65_537);
    grown.set(bytes);
    return grown;
  };
  it.each([
    ["a sealed 128 × 128 PNG", pngHeader(128, 128), true, "image/png"],
    ["a sealed 128 × 128 WebP", webpHeader(128, 128), true, "image/webp"],
    ["a sealed 129 × 128 PNG", pngHeader(129, 128), true, null],
    ["a sealed PNG above 65,536 bytes", big(pngHeader(128, 128)), true, null],
    ["a sealed JPEG", new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0, 0, 0, 0]), true, null],
    ["sealed noise", new Uint8Array(64).fill(7), true, null],
    ["an official 512 × 512 PNG", pngHeader(512, 512), false, "image/png"],
    ["an official 20000 × 20000 PNG", pngHeader(20_000, 20_000), false, null],
  ])("%s", (_, bytes, sealed, type) => {
    expect(drawableType(bytes, sealed)).toBe(type);
  });
});
