import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../api/api-error";
import type { QrCodeValue } from "../signin/qr-link";
import type { WaitingDevice } from "./approvals";

const api = vi.hoisted(() => ({
  peek: vi.fn<(token: string) => Promise<WaitingDevice>>(),
  approve: vi.fn<(code: QrCodeValue, userId: string) => Promise<void>>(),
}));
vi.mock("./approvals", () => ({ peekQrLogin: api.peek, approveQrLogin: api.approve }));

const { QrApproveCard } = await import("./QrApproveCard");

const CODE = { token: "a".repeat(43), secret: new Uint8Array(32) };
const refusal = new ApiError({ status: 404, code: "gone", message: "This code has expired." });
let onDone: ReturnType<typeof vi.fn<(approved: boolean, errorText?: string) => void>>;

beforeEach(() => {
  api.peek.mockReset().mockResolvedValue({ deviceName: "Firefox on Linux", platform: "web" });
  api.approve.mockReset().mockResolvedValue(undefined);
  onDone = vi.fn();
});

async function showCard(code: QrCodeValue = CODE) {
  const view = render(<QrApproveCard code={code} userId="u1" onDone={onDone} />);
  await act(async () => undefined);
  return view;
}

describe("QrApproveCard", () => {
  it("asks about the peeked device, and a yes approves with the code and the user id", async () => {
    await showCard();
    expect(api.peek).toHaveBeenCalledWith(CODE.token);
    expect(screen.getByRole("group", { name: "Approve a login" })).toBeTruthy();
    expect(screen.getByRole("heading").textContent).toBe("Log in on Firefox on Linux?");
    expect(screen.getByText("web")).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Yes, log in" }));
    });
    expect(api.approve).toHaveBeenCalledWith(CODE, "u1");
    expect(onDone).toHaveBeenCalledWith(true);
  });

  it("calls a nameless device a new device", async () => {
    api.peek.mockResolvedValue({ deviceName: "", platform: "" });
    await showCard();
    expect(screen.getByRole("heading").textContent).toBe("Log in on a new device?");
  });

  it("No ends the card and sends nothing", async () => {
    await showCard();
    fireEvent.click(screen.getByRole("button", { name: "No" }));
    expect(onDone).toHaveBeenCalledWith(false);
    expect(api.approve).not.toHaveBeenCalled();
  });

  it.each([
    ["the service's refusal", refusal, "This code has expired."],
    ["another failure", new TypeError("Failed to fetch"), "Something went wrong."],
  ])("ends with the peek's failure: %s", async (_case, failure, text) => {
    api.peek.mockRejectedValue(failure);
    await showCard();
    expect(onDone).toHaveBeenCalledWith(false, text);
  });

  it.each([
    ["the service's refusal", refusal, "This code has expired."],
    ["another failure", new TypeError("Failed to fetch"), "Could not approve. Try again."],
  ])("ends with the approval's failure: %s", async (_case, failure, text) => {
    api.approve.mockRejectedValue(failure);
    await showCard();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Yes, log in" }));
    });
    expect(onDone).toHaveBeenCalledWith(false, text);
  });

  it("drops a peek that arrives after the token changed or the card went", async () => {
    const answers: ((device: WaitingDevice) => void)[] = [];
    api.peek.mockImplementation(() => new Promise((resolve) => answers.push(resolve)));
    const view = render(<QrApproveCard code={CODE} userId="u1" onDone={onDone} />);
    view.rerender(<QrApproveCard code={{ token: "b".repeat(43) }} userId="u1" onDone={onDone} />);
    await act(async () => answers[1]!({ deviceName: "Second", platform: "" }));
    await act(async () => answers[0]!({ deviceName: "First", platform: "" }));
    expect(screen.getByRole("heading").textContent).toBe("Log in on Second?");
    view.unmount();
  });
});
