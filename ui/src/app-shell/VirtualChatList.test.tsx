import { fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, expect, test, vi } from "vitest";
import { ROW_HEIGHT, VirtualChatList, type ListEntry } from "./VirtualChatList";

// jsdom lays nothing out: the list's box is given the size a window would.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(720);
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(360);
});

const rows = (count: number, onMenu = vi.fn(), onClick = vi.fn(), made: number[] = []): ListEntry[] =>
  Array.from({ length: count }, (_, i) => ({
    key: `chat-${i}`,
    row: () => {
      made.push(i);
      return { name: `Person ${i}`, preview: `hello ${i}`, onClick, onMenu };
    },
  }));

test("draws and makes only the rows that fit (plus a few), over the whole list's height", () => {
  const made: number[] = [];
  render(<VirtualChatList rows={rows(1000, vi.fn(), vi.fn(), made)} label="Chats" />);
  const drawn = screen.getAllByRole("listitem");
  expect(drawn.length).toBeGreaterThanOrEqual(720 / ROW_HEIGHT);
  expect(drawn.length).toBeLessThan(20);
  expect(Math.max(...made)).toBeLessThan(drawn.length);
  expect(screen.getByText("Person 0")).toBeTruthy();
  expect(screen.queryByText("Person 999")).toBeNull();
  const space = screen.getByRole("list", { name: "Chats" }).firstElementChild as HTMLElement;
  expect(space.style.height).toBe(`${1000 * ROW_HEIGHT}px`);
});

test("a drawn row still opens its menu from the keyboard and opens on click", () => {
  const onMenu = vi.fn();
  const onClick = vi.fn();
  render(<VirtualChatList rows={rows(3, onMenu, onClick)} label="Chats" />);
  const row = screen.getByText("Person 1").closest("button")!;
  fireEvent.keyDown(row, { key: "ContextMenu" });
  fireEvent.keyDown(row, { key: "F10", shiftKey: true });
  expect(onMenu).toHaveBeenCalledTimes(2);
  fireEvent.click(row);
  expect(onClick).toHaveBeenCalledTimes(1);
});
