import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { Composer } from "./Composer";
import { FileCard } from "./FileCard";

describe("the composer's keys", () => {
  it.each([
    ["Enter sends", { key: "Enter" }, "hello", ["hello"]],
    ["Shift+Enter makes a new line", { key: "Enter", shiftKey: true }, "hello", []],
    ["Enter during text composition", { key: "Enter", isComposing: true }, "hello", []],
    ["Enter on blank text", { key: "Enter" }, "   ", []],
  ])("%s", (_, key, value, sent) => {
    const onSend = vi.fn();
    render(<Composer value={value} onChange={vi.fn()} onSend={onSend} />);
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Message" }), key);
    expect(onSend.mock.calls.map(([text]) => text)).toEqual(sent);
  });

  it("edits the last message with ArrowUp only when empty, and offers no send options while editing", () => {
    const onEditLast = vi.fn(() => true);
    const { rerender } = render(<Composer value="draft" onChange={vi.fn()} onSend={vi.fn()} onEditLast={onEditLast} />);
    fireEvent.keyDown(screen.getByRole("textbox"), { key: "ArrowUp" });
    expect(onEditLast).not.toHaveBeenCalled();
    rerender(<Composer value="" onChange={vi.fn()} onSend={vi.fn()} onEditLast={onEditLast} />);
    fireEvent.keyDown(screen.getByRole("textbox"), { key: "ArrowUp" });
    expect(onEditLast).toHaveBeenCalledTimes(1);
    fireEvent.contextMenu(screen.getByRole("button", { name: "Send" }));
    expect(screen.queryByRole("menu")).toBeNull();
  });
});

describe("a file card", () => {
  it("shows the type in capitals, the name and the size, and downloads by its labelled button", () => {
    const onDownload = vi.fn();
    render(<FileCard direction="in" name="plan.pdf" size="1.2 MB" type="pdf" onDownload={onDownload} />);
    expect(screen.getByText("PDF")).toBeTruthy();
    expect(screen.getByText("plan.pdf")).toBeTruthy();
    expect(screen.getByText("1.2 MB · encrypted")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Download plan.pdf" }));
    expect(onDownload).toHaveBeenCalledTimes(1);
  });
});
