import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { setLanguage } from "../i18n";
import { ConfirmDialog } from "./ConfirmDialog";

function Harness({ onConfirm = () => {} }: { onConfirm?: () => void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Delete chat
      </button>
      <button type="button">Elsewhere</button>
      <ConfirmDialog
        open={open}
        title="Delete this chat?"
        target="Maya"
        tone="danger"
        confirmLabel="Delete"
        onConfirm={onConfirm}
        onCancel={() => setOpen(false)}
      >
        It is removed from this device.
      </ConfirmDialog>
    </>
  );
}

describe("ConfirmDialog", () => {
  it("is a modal dialog named by its title, with cancel first and the danger button last", () => {
    render(<ConfirmDialog title="Sign out?" tone="danger" target="This device" />);
    const dialog = screen.getByRole("dialog", { name: "Sign out?" });
    expect(dialog.getAttribute("aria-modal")).toBe("true");
    expect(dialog.querySelector(".tw-dialog-target")?.textContent).toBe("This device");
    const buttons = [...dialog.querySelectorAll(".tw-dialog-actions button")];
    expect(buttons.map((button) => button.textContent)).toEqual(["Cancel", "Continue"]);
    expect(buttons[1]?.className).toBe("tw-btn tw-btn-danger");
    expect(dialog.parentElement?.className).toBe("tw-dialog-scrim");
  });

  it.each([
    ["en", ["Cancel", "Continue"]],
    ["ar", ["إلغاء", "متابعة"]],
  ] as const)("default labels in %s", (language, labels) => {
    setLanguage(language);
    render(<ConfirmDialog title="?" />);
    expect(screen.getAllByRole("button").map((button) => button.textContent)).toEqual(labels);
    setLanguage("en");
  });

  it("uses the primary button without the danger tone", () => {
    render(<ConfirmDialog title="Go?" />);
    expect(screen.getByRole("button", { name: "Continue" }).className).toBe("tw-btn tw-btn-primary");
  });

  it("renders nothing when closed", () => {
    render(<ConfirmDialog open={false} title="Hidden" />);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("takes focus on opening, keeps it inside, cancels on Escape and gives focus back", () => {
    render(<Harness />);
    const opener = screen.getByRole("button", { name: "Delete chat" });
    opener.focus();
    fireEvent.click(opener);

    const cancel = screen.getByRole("button", { name: "Cancel" });
    const confirm = screen.getByRole("button", { name: "Delete" });
    expect(document.activeElement).toBe(cancel);

    // Tab from the last control wraps to the first; Shift+Tab from the first to the last.
    confirm.focus();
    fireEvent.keyDown(confirm, { key: "Tab" });
    expect(document.activeElement).toBe(cancel);
    fireEvent.keyDown(cancel, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(confirm);

    // Focus that lands outside is brought back.
    screen.getByRole("button", { name: "Elsewhere" }).focus();
    expect(document.activeElement).toBe(cancel);

    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it("gives the first button the focus on opening, also when the text holds a link", () => {
    render(
      <ConfirmDialog title="Open this link?">
        <a href="/help">Help</a>
      </ConfirmDialog>,
    );
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Cancel" }));
  });

  it("does nothing on a click of the scrim and confirms with its button", () => {
    const onConfirm = vi.fn();
    const onCancel = vi.fn();
    render(<ConfirmDialog title="Go?" onConfirm={onConfirm} onCancel={onCancel} />);
    const scrim = document.querySelector(".tw-dialog-scrim") as HTMLElement;
    fireEvent.mouseDown(scrim);
    fireEvent.click(scrim);
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Continue" }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(onCancel).not.toHaveBeenCalled();
  });
});
