import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { EmojiRef } from "../message";
import { emojiRenderer, setEmojiRenderer } from "../text";
import { EmojiText, EmojiTextContext, type EmojiTextSettings } from "./EmojiText";
import { installEmojiViews } from "./text-renderer";

vi.mock("./CustomEmoji", () => ({
  CustomEmoji: ({ refData, size, fromStaff, onOpen }: { refData: EmojiRef; size: number; fromStaff: boolean; onOpen?: () => void }) => (
    <button type="button" data-size={size} data-staff={fromStaff} onClick={onOpen}>
      {refData.c}
    </button>
  ),
}));

const before = emojiRenderer();
beforeEach(() => installEmojiViews());
afterEach(() => setEmojiRenderer(before));

const ref: EmojiRef = { c: "party_cat", p: "p", i: "i" };
const drawn = (text: string, settings: EmojiTextSettings) =>
  render(
    <EmojiTextContext.Provider value={settings}>
      <EmojiText text={text} />
    </EmojiTextContext.Provider>,
  ).container;

describe("EmojiText", () => {
  it("returns plain text as it is, and draws custom references first, then symbol and 3D codes", () => {
    expect(drawn("no codes here", { refs: [ref] }).innerHTML).toBe("no codes here");
    const onOpen = vi.fn();
    const container = drawn("a :party_cat: b :ss_heart_rose: c :f3_1f680: :other:", { refs: [ref], fromStaff: true, onOpen, size: 30 });
    const custom = screen.getByRole("button", { name: "party_cat" });
    expect([custom.dataset.size, custom.dataset.staff]).toEqual(["30", "true"]);
    fireEvent.click(custom);
    expect(onOpen).toHaveBeenCalledWith(ref);
    expect(container.querySelector("svg.tw-symbol")).not.toBeNull();
    expect(container.querySelector("img")?.getAttribute("src")).toMatch(/\/emoji\/3d\/1f680\.webp$/);
    expect(container.textContent).toContain(":other:");
  });

  it("draws only the pictographs at the jumbo size", () => {
    const container = drawn("😀 🔥", { refs: [], jumbo: true, size: 44 });
    expect([...container.querySelectorAll("img")].map((image) => image.getAttribute("width"))).toEqual(["44", "44"]);
    expect(container.textContent?.trim()).toBe("");
  });
});
