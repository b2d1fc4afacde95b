import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { animatedEmojiGroups, pickerGroups } from "virtual:velmor-emoji-data";
import { EmojiPicker } from "./EmojiPicker";
import { EmojiPopover } from "./EmojiPopover";
import { EmojiStatus, EmojiView } from "./EmojiView";
import { addRecentEmoji, clearRecentEmoji, getRecentEmoji } from "./recents";

afterEach(clearRecentEmoji);

const tabIds = () => within(screen.getByRole("tablist", { name: "Emoji groups" })).getAllByRole("tab").map((tab) => tab.getAttribute("aria-label"));
const selectedTab = () => screen.getAllByRole("tab").find((tab) => tab.getAttribute("aria-selected") === "true")?.getAttribute("aria-label");
const custom = [{ id: "p1", label: "Cats", icon: "🐱", items: [{ value: ":party_cat:", label: ":party_cat:", node: <b>cat</b> }] }];

describe("EmojiPicker", () => {
  it("shows the tabs each under its condition, in order", () => {
    const { unmount } = render(<EmojiPicker onPick={() => {}} />);
    expect(tabIds()).toEqual(["Velmor", "Animated", "3D", "Smileys", "People", "Hearts", "Animals & nature", "Food & drink", "Activities & travel", "Objects & symbols"]);
    expect(selectedTab()).toBe("Smileys");
    unmount();

    addRecentEmoji("😀");
    render(<EmojiPicker onPick={() => {}} mode="status" custom={custom} gif={<p>gifs</p>} />);
    expect(tabIds()).toEqual(["Recent", "Velmor", "Animated", "3D", "Cats", "GIF"]);
    expect(selectedTab()).toBe("Recent");
  });

  it.each([
    ["status mode with builtins opens on the symbols", { mode: "status" as const }, "Velmor"],
    ["without builtins and without a smileys tab, the first tab", { mode: "status" as const, builtins: false }, "Animated"],
    ["without builtins, recents do not choose the first tab", { builtins: false, recent: true }, "Smileys"],
  ])("%s", (_, { recent, ...props }: { mode?: "status"; builtins?: boolean; recent?: boolean }, tab) => {
    if (recent) addRecentEmoji("😀");
    render(<EmojiPicker onPick={() => {}} {...props} />);
    expect(selectedTab()).toBe(tab);
  });

  it("picks a value into the recents and calls onPick, staying open", () => {
    const onPick = vi.fn();
    render(<EmojiPicker onPick={onPick} current={pickerGroups[0]!.emoji[1]} />);
    const [first, second] = within(screen.getByRole("tabpanel")).getAllByRole("button");
    expect(second).toHaveProperty("ariaPressed", "true");
    fireEvent.click(first!);
    expect(onPick).toHaveBeenCalledWith(pickerGroups[0]!.emoji[0]);
    expect(getRecentEmoji()).toEqual([pickerGroups[0]!.emoji[0]]);
    expect(screen.getByRole("tab", { name: "Recent" })).toBeTruthy();
  });

  it("draws a plain emoji as its button's own text and every code as its view, each button labelled", () => {
    for (const value of [":f3_1f600:", ":ssg_star_gold:", "😀"]) addRecentEmoji(value);
    render(<EmojiPicker onPick={() => {}} />);
    const drawn = within(screen.getByRole("tabpanel")).getAllByRole("button").map((button) => [
      button.getAttribute("aria-label"),
      button.firstElementChild?.tagName.toLowerCase() ?? button.textContent,
    ]);
    expect(drawn).toEqual([
      [expect.any(String), "😀"],
      ["Gold star · sparkling", "svg"],
      [expect.any(String), "img"],
    ]);
  });

  it("searches, shows the sections, and clears the text when a tab is chosen", () => {
    render(<EmojiPicker onPick={() => {}} />);
    const search = screen.getByRole("searchbox", { name: "Search emoji" });
    expect(search.getAttribute("placeholder")).toBe("Search emoji");
    fireEvent.change(search, { target: { value: "gold star" } });
    expect(screen.getAllByRole("heading").map((heading) => heading.textContent)).toContain("Velmor");
    // every shape whose first word is "star" gives that label
    expect(screen.getAllByRole("button", { name: "Gold star · sparkling" })).toHaveLength(5);
    fireEvent.change(search, { target: { value: "zzqx" } });
    expect(screen.getByText("No emoji match.")).toBeTruthy();
    fireEvent.click(screen.getByRole("tab", { name: "3D" }));
    expect(screen.getByRole<HTMLInputElement>("searchbox").value).toBe("");
  });

  it("draws the symbol tab in the chosen colour, glowing while Sparkle is on", () => {
    const onPick = vi.fn();
    render(<EmojiPicker onPick={onPick} mode="status" />);
    expect(screen.getByText("Velmor emoji")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Mint" }));
    fireEvent.click(screen.getByRole("button", { name: "Mint moon · sparkling" }));
    expect(onPick).toHaveBeenLastCalledWith(":ssg_moon_mint:");
    fireEvent.click(screen.getByRole("button", { name: /Sparkle/ }));
    fireEvent.click(screen.getByRole("button", { name: "Mint moon" }));
    expect(onPick).toHaveBeenLastCalledWith(":ss_moon_mint:");
    expect(within(screen.getByRole("tabpanel")).getAllByRole("button", { name: /^Mint / })).toHaveLength(50);
  });

  it("leaves the blocked emoji out of the animated tab in status mode", () => {
    const blocked = animatedEmojiGroups.flatMap((group) => group.emoji).filter((emoji) => ["✅", "✔️", "☑️"].includes(emoji));
    render(<EmojiPicker onPick={() => {}} mode="status" />);
    fireEvent.click(screen.getByRole("tab", { name: "Animated" }));
    const panel = screen.getByRole("tabpanel");
    expect(within(panel).getAllByRole("button").length).toBe(animatedEmojiGroups.flatMap((group) => group.emoji).length - blocked.length);
    const still = panel.querySelector("img")!;
    expect(still.getAttribute("src")).toMatch(/\/status\/1f600\.still\.webp$/);
    fireEvent.pointerEnter(still.closest("button")!);
    expect(panel.querySelector("img")!.getAttribute("src")).toMatch(/\/status\/1f600\.webp$/);
  });
});

describe("EmojiPopover", () => {
  it("closes on Escape and on a press outside, but not on its toggle or inside", () => {
    const onClose = vi.fn();
    render(
      <div>
        <button type="button" data-emoji-toggle>
          toggle
        </button>
        <p>outside</p>
        <EmojiPopover onPick={() => {}} onClose={onClose} />
      </div>,
    );
    const dialog = screen.getByRole("dialog", { name: "Emoji" });
    fireEvent.pointerDown(screen.getByText("toggle"));
    fireEvent.pointerDown(within(dialog).getAllByRole("tab")[0]!);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.pointerDown(screen.getByText("outside"));
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

describe("EmojiView", () => {
  it.each([
    [":ssg_star_gold:", "svg", "Gold star · sparkling"],
    ["icon:crown:mint", "svg", "Mint crown"],
    [":f3_1f600:", "img", null],
    ["😀", "img", null],
    ["🛡️", "span", "shield weapon"],
    [":ss_star_plaid:", "span", ":ss_star_plaid:"],
  ])("draws %s as %s", (value, tag, label) => {
    const { container } = render(<EmojiView value={value} />);
    const drawn = container.firstElementChild!;
    expect(drawn.tagName.toLowerCase()).toBe(tag);
    if (label) expect(drawn.getAttribute("aria-label")).toBe(label);
  });

  it("gives each drawn symbol its own gradient and clip ids, and sparks only when glowing", () => {
    const { container } = render(
      <>
        <EmojiView value=":ssg_star_gold:" />
        <EmojiView value=":ssg_star_gold:" />
        <EmojiView value=":ss_star_gold:" />
      </>,
    );
    const ids = [...container.querySelectorAll("[id]")].map((element) => element.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect(container.querySelectorAll(".tw-symbol-sparks")).toHaveLength(2);
  });

  it("shows still images under reduced motion", () => {
    document.documentElement.dataset.motion = "reduced";
    try {
      const { container } = render(<EmojiView value="😀" size={30} />);
      expect(container.querySelector("img")!.getAttribute("src")).toMatch(/\/status\/1f600\.still\.webp$/);
      expect(container.querySelector("img")!.getAttribute("alt")).toMatch(/^grinning face/);
    } finally {
      delete document.documentElement.dataset.motion;
    }
  });

  it("titles a status by its label and names it as a status", () => {
    render(<EmojiStatus value=":ssg_heart_rose:" glow />);
    const status = screen.getByTitle("Rose heart · sparkling");
    expect(status.classList.contains("tw-emoji-status-glow")).toBe(true);
    expect(within(status).getByRole("img", { name: "Status Rose heart · sparkling" })).toBeTruthy();
    act(() => undefined);
  });
});
