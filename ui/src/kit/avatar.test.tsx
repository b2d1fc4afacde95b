import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { Avatar } from "./Avatar";
import { avatarColorIndex, avatarInitials } from "./avatar";

describe("avatarColorIndex", () => {
  it.each([
    ["", 1],
    ["a", 2], // 97 mod 8 = 1
    ["b", 3], // 98 mod 8 = 2
    ["ab", 2], // 31 * 97 + 98 = 3105, mod 8 = 1
  ])("%j → %i", (name, expected) => {
    expect(avatarColorIndex(name)).toBe(expected);
  });

  it("follows the rolling hash, wrapping at 2^32", () => {
    const reference = (text: string) => {
      let h = 0n;
      for (const unit of Array.from({ length: text.length }, (_, i) => text.charCodeAt(i))) {
        h = (31n * h + BigInt(unit)) % 2n ** 32n;
      }
      return Number(h % 8n) + 1;
    };
    for (const name of ["", "a", "ab", "Maya Lind", "a much longer display name that overflows 32 bits", "سارة", "😀 emoji"]) {
      expect(avatarColorIndex(name)).toBe(reference(name));
    }
  });

  it.each(["maya", "Maya Lind", "x"])("gives @%s the colour of the bare name", (name) => {
    expect(avatarColorIndex(`@${name}`)).toBe(avatarColorIndex(name));
  });
});

describe("avatarInitials", () => {
  it.each([
    ["maya", "M"],
    ["@maya", "M"],
    ["  maya lind  ", "ML"],
    ["Anna Maria Lind", "AL"],
    ["anna\t\nlind", "AL"],
    ["", "?"],
    ["   ", "?"],
    ["@", "?"],
    ["سارة أحمد", "سأ"],
  ])("%j → %s", (name, expected) => {
    expect(avatarInitials(name)).toBe(expected);
  });
});

describe("Avatar", () => {
  it.each([
    [{ name: "maya" }, ["tw-avatar", `tw-avatar-${avatarColorIndex("maya")}`]],
    [{ name: "maya", size: "sm" as const }, ["tw-avatar", "tw-avatar-sm"]],
    [{ name: "maya", size: "lg" as const, colorIndex: 3 }, ["tw-avatar", "tw-avatar-lg", "tw-avatar-3"]],
    [{ name: "Saved", colorIndex: "saved" as const }, ["tw-avatar", "tw-avatar-saved"]],
  ])("classes for %o", (props, classes) => {
    const { container } = render(<Avatar {...props} />);
    const avatar = container.firstElementChild as HTMLElement;
    expect([...avatar.classList]).toEqual(expect.arrayContaining(classes));
    expect(avatar.getAttribute("aria-hidden")).toBe("true");
  });

  it("shows the photo instead of the initials", () => {
    const { container } = render(<Avatar name="maya lind" photo="blob:photo" />);
    expect(container.querySelector("img.tw-avatar-img")?.getAttribute("src")).toBe("blob:photo");
    expect(container.textContent).toBe("");
  });

  it("@name and name look the same", () => {
    const a = render(<Avatar name="@maya" />).container.innerHTML;
    const b = render(<Avatar name="maya" />).container.innerHTML;
    expect(a).toBe(b);
  });
});
