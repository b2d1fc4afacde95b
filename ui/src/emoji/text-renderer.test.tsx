import { render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { emojiRenderer, RichText, setEmojiRenderer } from "../text";
import { installEmojiViews } from "./text-renderer";

const before = emojiRenderer();
afterEach(() => setEmojiRenderer(before));

describe("emoji views in message text", () => {
  it("draws symbol and 3D codes and jumbo pictographs, and leaves other codes as text", () => {
    installEmojiViews();
    const { container } = render(<RichText text="hi :ssg_star_gold: and :f3_1f600: but :party: :ss_star_plaid: :f3_110000:" onLink={() => {}} />);
    expect(container.querySelector("svg.tw-symbol")?.getAttribute("aria-label")).toBe("Gold star · sparkling");
    expect(container.querySelector("img")?.getAttribute("src")).toMatch(/\/emoji\/3d\/1f600\.webp$/);
    expect(container.textContent).toContain(":party: :ss_star_plaid: :f3_110000:");

    const jumbo = render(<RichText text="😀" onLink={() => {}} />).container;
    expect(jumbo.querySelector("img")?.getAttribute("width")).toBe("44");
  });

  it("draws a status only when the status rule accepts it", () => {
    installEmojiViews();
    const drawn = (value: string) => render(<>{emojiRenderer().status(value, 18, true)}</>).container;
    expect(drawn(":ssg_star_gold:").querySelector(".tw-emoji-status-glow svg.tw-symbol")).not.toBeNull();
    for (const refused of ["✅", ":party:", "Official"]) expect(drawn(refused).innerHTML).toBe("");
  });
});
