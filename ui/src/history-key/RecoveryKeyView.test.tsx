import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { RecoveryKeyView } from "./RecoveryKeyView";

// jsdom's Blob has no text().
const textOf = (blob: Blob) =>
  new Promise<string>((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.readAsText(blob);
  });

const KEY = "ABCD-EFGH-JKMN-PQRS-TVWX-YZ01-2345-6789";

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

it("shows the key in two halves, copies it and saves it as the product's text file", async () => {
  vi.useFakeTimers();
  const writeText = vi.fn(async () => undefined);
  Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
  const saved: { name: string; blob: Blob }[] = [];
  // jsdom has no object URLs.
  const created = vi.fn((blob: Blob) => {
    saved.push({ name: "", blob });
    return "blob:velmor://app.invalid/1";
  });
  const revoked = vi.fn();
  vi.stubGlobal("URL", Object.assign(URL, { createObjectURL: created, revokeObjectURL: revoked }));
  const clicks = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
    saved[saved.length - 1]!.name = this.download;
  });
  const onDone = vi.fn();
  render(<RecoveryKeyView value={KEY} action="Continue" onDone={onDone} />);

  const block = screen.getByLabelText("Recovery key");
  expect([...block.querySelectorAll("span")].map((half) => half.textContent)).toEqual(["ABCD-EFGH-JKMN-PQRS-", "TVWX-YZ01-2345-6789"]);
  expect(block.querySelector("wbr")).not.toBeNull();

  fireEvent.click(screen.getByRole("button", { name: "Copy" }));
  await act(async () => undefined);
  expect(writeText).toHaveBeenCalledWith(KEY);
  expect(screen.getByRole("button", { name: "Copied" })).toBeDefined();

  fireEvent.click(screen.getByRole("button", { name: "Save as file" }));
  expect(clicks).toHaveBeenCalledTimes(1);
  expect(saved[0]?.name).toBe("Velmor-recovery-key.txt");
  expect(revoked).not.toHaveBeenCalled();
  vi.advanceTimersByTime(1000);
  expect(revoked).toHaveBeenCalledWith("blob:velmor://app.invalid/1");
  expect(created).toHaveBeenCalledTimes(1);

  fireEvent.click(screen.getByRole("button", { name: "Continue" }));
  expect(onDone).toHaveBeenCalledTimes(1);

  vi.useRealTimers();
  expect(await textOf(saved[0]!.blob)).toBe(`Velmor recovery key\n\n${KEY}\n`);
});

it("shows the busy label on its disabled action", () => {
  render(<RecoveryKeyView value={KEY} action="Continue" busy="Saving…" onDone={() => undefined} />);
  const button = screen.getByRole("button", { name: "Saving…" }) as HTMLButtonElement;
  expect(button.disabled).toBe(true);
});
