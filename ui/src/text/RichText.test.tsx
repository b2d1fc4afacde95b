import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { EmojiRef } from "../message";
import { emojiRenderer, RichText, setEmojiRenderer } from ".";

const textOnly = emojiRenderer();
afterEach(() => setEmojiRenderer(textOnly));

const draw = (text: string, extra: Partial<Parameters<typeof RichText>[0]> = {}) => {
  const onLink = vi.fn();
  const { container } = render(<RichText text={text} onLink={onLink} {...extra} />);
  return { onLink, root: container.firstElementChild as HTMLElement };
};

describe("RichText", () => {
  it.each(['<img src=x onerror="alert(1)">', "<script>alert(1)</script>", "<b>bold</b> &amp; <a href='javascript:x'>y</a>"])(
    "draws %j as text only",
    (text) => {
      const { root } = draw(text);
      expect(root.textContent).toBe(text);
      expect(root.querySelectorAll("img, script, b, a")).toHaveLength(0);
    },
  );

  it("draws quote blocks, code, the four marks and links", () => {
    const { root, onLink } = draw("> quoted **not bold?**\n>\nplain `**code**` **b** __u__ ~~s~~ *i* https://a.test/x.");
    const quote = root.querySelector("blockquote")!;
    expect(quote.textContent).toBe("quoted not bold?\n");
    expect(root.querySelector("code")!.textContent).toBe("**code**");
    expect([..."strong u s em".split(" ")].map((tag) => root.querySelector(`:scope > span ${tag}`)?.textContent)).toEqual(["b", "u", "s", "i"]);
    fireEvent.click(screen.getByRole("button", { name: "https://a.test/x" }));
    expect(onLink).toHaveBeenCalledWith("https://a.test/x");
    expect(root.textContent?.endsWith("https://a.test/x.")).toBe(true);
    expect(root.getAttribute("dir")).toBe("auto");
  });

  it("tries the marks in order at each position, without nesting", () => {
    const { root } = draw("**a** *b* ** c **d *e**");
    expect([...root.querySelectorAll("strong")].map((node) => node.textContent)).toEqual(["a", " c "]);
    expect([...root.querySelectorAll("em")].map((node) => node.textContent)).toEqual(["b", "e"]);
    expect(root.textContent).toBe("a b  c d e*");
  });

  it.each(["click", "Enter", " "])("shows a spoiler by %j and keeps the click from the message", (how) => {
    const onMessageClick = vi.fn();
    const { container } = render(
      <div onClick={onMessageClick}>
        <RichText text="see ||the end https://b.test|| now" onLink={() => undefined} />
      </div>,
    );
    const spoiler = screen.getByRole("button", { name: "Spoiler, tap to show" });
    expect(container.querySelector("[inert]")?.textContent).toBe("the end https://b.test");
    if (how === "click") fireEvent.click(spoiler);
    else fireEvent.keyDown(spoiler, { key: how });
    expect(screen.queryByRole("button", { name: "Spoiler, tap to show" })).toBeNull();
    expect(container.querySelector("[inert]")).toBeNull();
    expect(screen.getByRole("button", { name: "https://b.test" })).toBeTruthy();
    expect(onMessageClick).not.toHaveBeenCalled();
  });

  it("draws known codes and custom emoji through the emoji views, jumbo pictographs at their size", () => {
    const ref: EmojiRef = { c: "owl", p: "00000000-0000-4000-8000-000000000001", i: "00000000-0000-4000-8000-000000000002" };
    const onEmoji = vi.fn();
    setEmojiRenderer({
      ...textOnly,
      drawsCode: (name) => name === "ss_star_gold",
      drawsCustom: true,
      code: (name, size) => <i data-code={name} data-size={size} />,
      custom: (custom, size, onClick) => <i data-custom={custom.c} data-size={size} onClick={onClick} />,
      pictograph: (cluster, size) => <i data-pictograph={cluster} data-size={size} />,
    });
    const mixed = draw("hi :ss_star_gold: :owl: :other:", { emoji: [ref], onEmoji }).root;
    expect(mixed.querySelector("[data-code]")?.getAttribute("data-size")).toBe("22");
    fireEvent.click(mixed.querySelector("[data-custom=owl]")!);
    expect(onEmoji).toHaveBeenCalledWith(ref);
    expect(mixed.textContent).toBe("hi   :other:");

    const jumbo = draw("🔥 :owl:", { emoji: [ref] }).root;
    expect(jumbo.className).toContain("tw-rich-text-36");
    expect([...jumbo.querySelectorAll("[data-size]")].map((node) => node.getAttribute("data-size"))).toEqual(["36", "36"]);
  });

  it("shows the bare text when drawing fails", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    setEmojiRenderer({ ...textOnly, drawsCode: () => true, code: () => { throw new Error("broken view"); } });
    const { root } = draw("**bold** :ss_star_gold:");
    expect(root.textContent).toBe("**bold** :ss_star_gold:");
    expect(root.querySelector("strong")).toBeNull();
  });
});
