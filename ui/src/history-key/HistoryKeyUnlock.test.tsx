import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../api/api-error";
import type { KeyRequest } from "./key-request";

const handoff = vi.hoisted(() => ({
  start: vi.fn<() => Promise<KeyRequest>>(),
  poll: vi.fn<(request: KeyRequest, userId: string) => Promise<boolean>>(),
  cancel: vi.fn(async () => undefined),
}));
vi.mock("./key-request", () => ({
  HANDOFF_REQUEST_POLL: 2000,
  startKeyRequest: handoff.start,
  pollKeyRequest: handoff.poll,
  cancelKeyRequest: handoff.cancel,
}));
const unlock = vi.hoisted(() => ({ password: vi.fn(), recovery: vi.fn() }));
vi.mock("./unlock", async (original) => ({
  ...(await original<typeof import("./unlock")>()),
  unlockWithPassword: unlock.password,
  unlockWithRecoveryKey: unlock.recovery,
}));

const { HistoryKeyUnlock } = await import("./HistoryKeyUnlock");
const { WrongPasswordLeft } = await import("./unlock");

let request: KeyRequest;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
  request = { req: {} as KeyRequest["req"], confirmed: false };
  handoff.start.mockReset().mockResolvedValue(request);
  handoff.poll.mockReset().mockResolvedValue(false);
  handoff.cancel.mockClear();
  unlock.password.mockReset();
  unlock.recovery.mockReset();
});

afterEach(() => {
  vi.useRealTimers();
});

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

function show(hasPassword = true) {
  const onDone = vi.fn();
  const view = render(<HistoryKeyUnlock userId="u1" hasPassword={hasPassword} onDone={onDone} />);
  return { onDone, view };
}

async function tryPassword(failure: unknown) {
  unlock.password.mockRejectedValueOnce(failure);
  const field = screen.getByLabelText("Password") as HTMLInputElement;
  fireEvent.change(field, { target: { value: "hunter2hunter2" } });
  fireEvent.click(screen.getByRole("button", { name: "Open my messages" }));
  await advance(0);
  return { text: field.closest(".tw-tf")?.querySelector(".tw-tf-hint-error")?.textContent, value: field.value };
}

describe("HistoryKeyUnlock", () => {
  it.each([
    ["3 tries left", new WrongPasswordLeft(3), "Wrong password. 3 tries left."],
    ["1 try left", new WrongPasswordLeft(1), "Wrong password. 1 try left."],
    ["no try left", new WrongPasswordLeft(0), "Wrong password. Try again in 15 minutes."],
    ["a 429 of 61 s", new ApiError({ status: 429, code: "rate_limited", message: "x", retryAfter: 61 }), "Too many tries. Try again in 2 min."],
    ["a 429 without a wait", new ApiError({ status: 429, code: "rate_limited", message: "x" }), "Too many tries. Try again in 15 min."],
    ["a 429 of 5 s", new ApiError({ status: 429, code: "rate_limited", message: "x", retryAfter: 5 }), "Too many tries. Try again in 1 min."],
    ["anything else", new TypeError("offline"), "Something went wrong. Check your connection and try again."],
  ])("a password failure of %s shows its text and clears the field", async (_, failure, text) => {
    show();
    await advance(0);
    expect(await tryPassword(failure)).toEqual({ text, value: "" });
  });

  it("shows the recovery-key texts", async () => {
    const { onDone } = show(false);
    expect(screen.queryByLabelText("Password")).toBeNull();
    const field = screen.getByLabelText("Recovery key") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "abcd efgh" } });
    expect(field.value).toBe("ABCD EFGH");
    unlock.recovery.mockResolvedValueOnce(false).mockRejectedValueOnce(new Error("offline")).mockResolvedValueOnce(true);
    const submit = () => fireEvent.click(screen.getByRole("button", { name: "Use recovery key" }));
    submit();
    await advance(0);
    expect(screen.getByText("That recovery key doesn’t match. Check it and try again.")).toBeDefined();
    submit();
    await advance(0);
    expect(screen.getByText("Something went wrong. Check your connection and try again.")).toBeDefined();
    submit();
    await advance(0);
    expect(unlock.recovery).toHaveBeenLastCalledWith("ABCD EFGH");
    expect(onDone).toHaveBeenCalledWith(true);
  });

  it("shows the code once a poll brings it, and opens only after \"Yes, same code\"", async () => {
    const { onDone } = show();
    await advance(0);
    expect(screen.getByText("Your old chats sync after a device where you’re logged in approves this one. Open Velmor there.")).toBeDefined();
    handoff.poll.mockImplementation(async (made) => {
      made.code = "012 345";
      return made.confirmed;
    });
    await advance(2000);
    expect(screen.getByLabelText("Code").textContent).toBe("012 345");
    await advance(2000);
    expect(onDone).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Yes, same code" }));
    expect(request.confirmed).toBe(true);
    expect(screen.getByText("Waiting for your other device…")).toBeDefined();
    await advance(2000);
    expect(onDone).toHaveBeenCalledWith(true);
    const polls = handoff.poll.mock.calls.length;
    await advance(10_000);
    expect(handoff.poll.mock.calls.length).toBe(polls);
  });

  it("ignores failed polls", async () => {
    show();
    await advance(0);
    handoff.poll.mockRejectedValue(new Error("offline"));
    await advance(2000);
    await advance(2000);
    expect(handoff.poll).toHaveBeenCalledTimes(2);
  });

  it("\"Later\" withdraws the request and reports false", async () => {
    const { onDone, view } = show();
    await advance(0);
    fireEvent.click(screen.getByRole("button", { name: "Later" }));
    await advance(0);
    expect(handoff.cancel).toHaveBeenCalledTimes(1);
    expect(onDone).toHaveBeenCalledWith(false);
    view.unmount();
    await advance(0);
    expect(handoff.cancel).toHaveBeenCalledTimes(1);
  });

  it("withdraws the request when removed without success, and not after one", async () => {
    const first = show();
    await advance(0);
    first.view.unmount();
    await advance(0);
    expect(handoff.cancel).toHaveBeenCalledTimes(1);

    handoff.poll.mockResolvedValue(true);
    const second = show();
    await advance(0);
    await advance(2000);
    expect(second.onDone).toHaveBeenCalledWith(true);
    second.view.unmount();
    await advance(0);
    expect(handoff.cancel).toHaveBeenCalledTimes(1);
  });

  it("shows a dash in place of the spinner when the request cannot start", async () => {
    handoff.start.mockRejectedValue(new Error("offline"));
    show();
    await advance(0);
    expect(screen.getByText("—")).toBeDefined();
    expect(document.querySelector(".tw-spinner")).toBeNull();
  });
});
