import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { CodeInput } from "./CodeInput";

function setup(length?: number) {
  const onComplete = vi.fn();
  render(<CodeInput label="Code" length={length} onComplete={onComplete} />);
  const input = screen.getByLabelText("Code") as HTMLInputElement;
  const type = (value: string) => fireEvent.change(input, { target: { value } });
  const boxes = () => [...document.querySelectorAll(".tw-code-box")];
  return { input, type, onComplete, boxes };
}

describe("CodeInput", () => {
  it("is one numeric one-time-code input of the given length", () => {
    const { input, boxes } = setup();
    expect(input.className).toBe("tw-code-input");
    expect(input.getAttribute("inputmode")).toBe("numeric");
    expect(input.getAttribute("autocomplete")).toBe("one-time-code");
    expect(input.getAttribute("pattern")).toBe("\\d{6}");
    expect(input.maxLength).toBe(6);
    expect(input.required).toBe(true);
    expect(boxes()).toHaveLength(6);
  });

  it("completes once when six digits are typed one by one, and not again for a seventh", () => {
    const { type, onComplete, input } = setup();
    for (const value of ["1", "12", "123", "1234", "12345"]) type(value);
    expect(onComplete).not.toHaveBeenCalled();
    type("123456");
    type("1234567");
    expect(onComplete.mock.calls).toEqual([["123456"]]);
    expect(input.value).toBe("123456");
  });

  it.each([
    ["a clean paste", "482913", "482913", true],
    ["a paste with a separator keeps at most six characters", "482-913", "48291", false],
    ["letters are dropped", "4a8b2c", "482", false],
    ["a longer paste is cut", "48291377", "482913", true],
    ["spaces count against the six", " 482913", "48291", false],
  ])("%s", (_case, pasted, kept, completes) => {
    const { type, onComplete, input } = setup();
    type(pasted);
    expect(input.value).toBe(kept);
    expect(onComplete.mock.calls).toEqual(completes ? [[kept]] : []);
  });

  it("completes again after a change brings it back to full length", () => {
    const { type, onComplete } = setup(4);
    type("1234");
    type("123");
    type("1235");
    expect(onComplete.mock.calls).toEqual([["1234"], ["1235"]]);
  });

  it("draws the boxes from the digits and marks the active one while focused", () => {
    const { input, type, boxes } = setup();
    type("12");
    expect(boxes().map((box) => box.textContent)).toEqual(["1", "2", "", "", "", ""]);
    expect(boxes().map((box) => box.classList.contains("tw-code-filled"))).toEqual([true, true, false, false, false, false]);
    expect(document.querySelector(".tw-code-active")).toBeNull();
    fireEvent.focus(input);
    expect(boxes().findIndex((box) => box.classList.contains("tw-code-active"))).toBe(2);
    type("123456");
    expect(boxes().findIndex((box) => box.classList.contains("tw-code-active"))).toBe(5);
    fireEvent.blur(input);
    expect(document.querySelector(".tw-code-active")).toBeNull();
  });

  it("empties when its owner changes the reset key, and completes again after", () => {
    const onComplete = vi.fn();
    const { rerender } = render(<CodeInput label="Code" onComplete={onComplete} resetKey={0} />);
    const input = screen.getByLabelText("Code") as HTMLInputElement;
    fireEvent.change(input, { target: { value: "123456" } });
    rerender(<CodeInput label="Code" onComplete={onComplete} resetKey={0} />);
    expect(input.value).toBe("123456");
    rerender(<CodeInput label="Code" onComplete={onComplete} resetKey={1} />);
    expect(input.value).toBe("");
    fireEvent.change(input, { target: { value: "123456" } });
    expect(onComplete.mock.calls).toEqual([["123456"], ["123456"]]);
  });

  it("shows the invalid state", () => {
    render(<CodeInput label="Code" invalid />);
    expect(document.querySelector(".tw-code")?.className).toBe("tw-code tw-code-invalid");
    expect(screen.getByLabelText("Code").getAttribute("aria-invalid")).toBe("true");
  });
});
