import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ChatRow, chatDisplayName, type ChatRowProps } from ".";

afterEach(() => vi.useRealTimers());

function row(extra: Partial<ChatRowProps> = {}) {
  const onClick = vi.fn();
  const onMenu = vi.fn();
  render(<ChatRow name="Maya" preview="Hello" time="09:41" onClick={onClick} onMenu={onMenu} {...extra} />);
  const button = screen.getByRole("button");
  vi.spyOn(button, "getBoundingClientRect").mockReturnValue({ left: 100, top: 200, width: 300, height: 64 } as DOMRect);
  return { button, onClick, onMenu };
}

describe("ChatRow", () => {
  it.each([
    ["the context-menu key", { key: "ContextMenu" }],
    ["Shift+F10", { key: "F10", shiftKey: true }],
  ])("opens the menu by %s beside the row's left edge at half its height", (_, key) => {
    const { button, onMenu } = row();
    fireEvent.keyDown(button, key);
    expect(onMenu).toHaveBeenCalledWith(148, 232);
    fireEvent.keyDown(button, { key: "F10" });
    expect(onMenu).toHaveBeenCalledTimes(1);
  });

  it("opens the menu at the pointer on a right click", () => {
    const { button, onMenu } = row();
    fireEvent.contextMenu(button, { clientX: 12, clientY: 34 });
    expect(onMenu).toHaveBeenCalledWith(12, 34);
  });

  it("opens the menu after a 500 ms press, vibrating, and swallows the click that ends it", () => {
    vi.useFakeTimers();
    const vibrate = vi.fn();
    Object.assign(navigator, { vibrate });
    const { button, onMenu, onClick } = row();
    fireEvent.touchStart(button, { touches: [{ clientX: 5, clientY: 6 }] });
    act(() => void vi.advanceTimersByTime(499));
    expect(onMenu).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(1));
    expect(onMenu).toHaveBeenCalledWith(5, 6);
    expect(vibrate).toHaveBeenCalledWith(10);
    fireEvent.touchEnd(button);
    fireEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
    fireEvent.click(button);
    expect(onClick).toHaveBeenCalledTimes(1);
  });

  it("drops a press that moves", () => {
    vi.useFakeTimers();
    const { button, onMenu } = row();
    fireEvent.touchStart(button, { touches: [{ clientX: 5, clientY: 6 }] });
    fireEvent.touchMove(button);
    act(() => void vi.advanceTimersByTime(600));
    expect(onMenu).not.toHaveBeenCalled();
  });

  it.each([
    [{ unread: 3, pinned: true, markedUnread: true }, "3 unread"],
    [{ markedUnread: true, pinned: true }, "Marked as unread"],
    [{ pinned: true }, "Pinned"],
  ])("shows the first of counter, unread dot and pin: %o", (marks, name) => {
    row(marks);
    expect(screen.getByRole("img", { name })).toBeTruthy();
    expect(screen.getAllByRole("img").filter((mark) => ["Pinned", "Marked as unread", "3 unread"].includes(mark.getAttribute("aria-label") ?? ""))).toHaveLength(1);
  });

  it("marks the selected row current and an own message's state", () => {
    const { button } = row({ selected: true, status: "read", muted: true, online: true, timer: true });
    expect(button.getAttribute("aria-current")).toBe("true");
    for (const name of ["Read", "Muted", "online", "Auto-delete on"]) expect(screen.getByRole("img", { name })).toBeTruthy();
  });
});

describe("chatDisplayName", () => {
  const peer = (badges: Record<string, unknown> = {}) => ({ peer: { id: "u1", username: "maya", badges } });
  it.each([
    ["an anonymous alias first", peer({ anonymous: "Quiet Fox" }), "Maya Lind", "Quiet Fox"],
    ["the profile name", peer(), "Maya Lind", "Maya Lind"],
    ["the user name", peer(), "", "@maya"],
    ["no peer", { peer: null }, "Maya", "Saved Messages"],
  ])("%s", (_, chat, profileName, name) => {
    expect(chatDisplayName(chat, profileName)).toBe(name);
  });
});
