import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../api/api-error";

const api = vi.hoisted(() => ({
  answer: vi.fn<(id: string, number: number) => Promise<void>>(),
  deny: vi.fn<(id: string) => Promise<void>>(),
}));
vi.mock("./approvals", () => ({ answerApproval: api.answer, denyApproval: api.deny }));

const { LoginApprovalCard } = await import("./LoginApprovalCard");

const ASK = { id: "a1", device: "Firefox on Linux", platform: "web" };
const apiError = (code: string) => new ApiError({ status: 400, code, message: `${code} said the service` });
let onClose: ReturnType<typeof vi.fn<() => void>>;

function showCard(ask = ASK) {
  render(<LoginApprovalCard ask={ask} onClose={onClose} />);
  return screen.getByLabelText("Number") as HTMLInputElement;
}

/** Types the entry as it reaches the field's state, and submits. */
async function answer(field: HTMLInputElement, entry: string) {
  fireEvent.change(field, { target: { value: entry } });
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name: "Log in" }));
  });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  api.answer.mockReset().mockResolvedValue(undefined);
  api.deny.mockReset().mockResolvedValue(undefined);
  onClose = vi.fn<() => void>();
});
afterEach(() => vi.useRealTimers());

describe("the entry", () => {
  it.each([
    ["5", null],
    ["", null],
    ["07", null],
    ["4a", null],
    ["100", null],
    ["42", 42],
    [" 42 ", 42],
  ])("%j sends %s", async (entry, number) => {
    const { approvalNumber } = await import("./LoginApprovalCard");
    expect(approvalNumber(entry)).toBe(number);
  });

  it.each(["5", "", "07"])("%j in the field shows the hint and sends nothing", async (entry) => {
    const field = showCard();
    await answer(field, entry);
    expect(screen.getByText("Type the 2-digit number shown on that device.")).toBeTruthy();
    expect(api.answer).not.toHaveBeenCalled();
    expect(field.disabled).toBe(false);
  });

  it("keeps only digits and at most two of them", () => {
    const field = showCard();
    fireEvent.change(field, { target: { value: "4a" } });
    expect(field.value).toBe("4");
    expect(field.maxLength).toBe(2);
  });

  it("sends 42 as the number of the approval", async () => {
    await answer(showCard(), "42");
    expect(api.answer).toHaveBeenCalledWith("a1", 42);
  });
});

describe("the outcomes", () => {
  it("says done, then closes after 2.5 s", async () => {
    await answer(showCard(), "42");
    expect(screen.getByRole("status").textContent).toBe("Done. That device is logging in.");
    expect(screen.queryByLabelText("Number")).toBeNull();
    act(() => vi.advanceTimersByTime(2499));
    expect(onClose).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(onClose).toHaveBeenCalledOnce();
  });

  it("stops for a wrong number and closes after 4.5 s, the form locked", async () => {
    api.answer.mockRejectedValue(apiError("wrong_number"));
    const field = showCard();
    await answer(field, "42");
    expect(screen.getByText("That number doesn’t match, so the login was stopped.")).toBeTruthy();
    expect(field.disabled).toBe(true);
    expect((screen.getByRole("button", { name: "No" }) as HTMLButtonElement).disabled).toBe(true);
    act(() => vi.advanceTimersByTime(4499));
    expect(onClose).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(onClose).toHaveBeenCalledOnce();
  });

  it("closes at once, without a message, when the approval is gone", async () => {
    api.answer.mockRejectedValue(apiError("approval_gone"));
    await answer(showCard(), "42");
    expect(onClose).toHaveBeenCalledOnce();
    expect(screen.queryByText(/said the service/)).toBeNull();
  });

  it.each([
    ["another refusal", apiError("rate_limited")],
    ["a lost connection", new TypeError("Failed to fetch")],
  ])("lets the user answer again after %s", async (_case, failure) => {
    api.answer.mockRejectedValueOnce(failure);
    const field = showCard();
    await answer(field, "41");
    expect(screen.getByText("Could not answer. Try again.")).toBeTruthy();
    expect(field.disabled).toBe(false);
    await answer(field, "42");
    expect(api.answer).toHaveBeenLastCalledWith("a1", 42);
    expect(screen.getByRole("status").textContent).toBe("Done. That device is logging in.");
  });

  it("closes on No, also when the refusal fails", async () => {
    api.deny.mockRejectedValue(new TypeError("Failed to fetch"));
    showCard();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "No" }));
    });
    expect(api.deny).toHaveBeenCalledWith("a1");
    expect(onClose).toHaveBeenCalledOnce();
    expect(api.answer).not.toHaveBeenCalled();
  });

  it("names an unknown device and leaves out a missing platform", () => {
    showCard({ id: "a2", device: "", platform: "" });
    expect(screen.getByText("Unknown device")).toBeTruthy();
    expect(screen.queryByText(/·/)).toBeNull();
  });
});
