import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clampToWindow, ContextMenu, type ContextMenuItem } from ".";

const MENU = { width: 200, height: 120 };

beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    const size = this.classList.contains("tw-menu") ? MENU : { width: 0, height: 0 };
    return { x: 0, y: 0, left: 0, top: 0, right: size.width, bottom: size.height, ...size, toJSON: () => ({}) };
  });
  Object.assign(window, { innerWidth: 1000, innerHeight: 700 });
});
afterEach(() => vi.restoreAllMocks());

function open(x: number, y: number, extra: Partial<ContextMenuItem>[] = []) {
  const chosen: string[] = [];
  const onClose = vi.fn(() => chosen.push("closed"));
  const items: ContextMenuItem[] = [
    { label: "Pin", icon: "pin", onSelect: () => chosen.push("Pin") },
    { label: "Hidden", hidden: true, onSelect: () => chosen.push("Hidden") },
    { label: "Mute", onSelect: () => chosen.push("Mute") },
    { label: "Delete", danger: true, onSelect: () => chosen.push("Delete") },
    ...extra.map((item, index) => ({ label: `Extra ${index}`, onSelect: () => undefined, ...item })),
  ];
  render(<ContextMenu x={x} y={y} label="Chat actions" header={<p>Header</p>} items={items} onClose={onClose} />);
  return { menu: screen.getByRole("menu", { name: "Chat actions" }), chosen, onClose };
}

describe("ContextMenu", () => {
  it.each([
    [0, 0, 8, 8],
    [400, 300, 400, 300],
    [1000, 700, 1000 - 200 - 8, 700 - 120 - 8],
    [795, 575, 792, 572],
  ])("opened at (%i, %i) stands at (%i, %i)", (x, y, left, top) => {
    const { menu } = open(x, y);
    expect([menu.style.left, menu.style.top, menu.style.visibility]).toEqual([`${left}px`, `${top}px`, "visible"]);
  });

  it("keeps the margin when the window is smaller than the menu", () => {
    expect(clampToWindow(50, 300, 200)).toBe(8);
  });

  it("lists the shown items after the header, danger marked, and focuses the first", () => {
    const { menu } = open(10, 10);
    expect(menu.firstElementChild?.textContent).toBe("Header");
    const items = screen.getAllByRole("menuitem");
    expect(items.map((item) => item.textContent)).toEqual(["Pin", "Mute", "Delete"]);
    expect(items[2]!.className).toContain("tw-menu-item-danger");
    expect(document.activeElement).toBe(items[0]);
  });

  it("moves the focus with the arrows cyclically, Home and End", () => {
    const { menu } = open(10, 10);
    const focused = () => document.activeElement?.textContent;
    const press = (key: string) => fireEvent.keyDown(menu, { key });
    press("ArrowUp");
    expect(focused()).toBe("Delete");
    press("ArrowDown");
    expect(focused()).toBe("Pin");
    press("ArrowDown");
    expect(focused()).toBe("Mute");
    press("End");
    expect(focused()).toBe("Delete");
    press("Home");
    expect(focused()).toBe("Pin");
  });

  it("closes before running the chosen item", () => {
    const { chosen } = open(10, 10);
    fireEvent.click(screen.getByRole("menuitem", { name: "Mute" }));
    expect(chosen).toEqual(["closed", "Mute"]);
  });

  it.each([
    ["Escape", (menu: HTMLElement) => fireEvent.keyDown(menu, { key: "Escape" })],
    ["Tab", (menu: HTMLElement) => fireEvent.keyDown(menu, { key: "Tab" })],
    ["a press outside", () => fireEvent.pointerDown(document.body)],
    ["a resize", () => act(() => void window.dispatchEvent(new Event("resize")))],
    ["the window losing focus", () => act(() => void window.dispatchEvent(new Event("blur")))],
  ])("closes on %s", (_, how) => {
    const { menu, onClose, chosen } = open(10, 10);
    how(menu);
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(chosen).toEqual(["closed"]);
  });

  it("stays open on a press inside", () => {
    const { menu, onClose } = open(10, 10);
    fireEvent.pointerDown(menu.firstElementChild!);
    expect(onClose).not.toHaveBeenCalled();
  });
});
