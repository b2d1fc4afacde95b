import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AccountSession } from "../account-security/sessions";
import type { KeyAnswer } from "./key-answer";

const order: string[] = [];
const api = vi.hoisted(() => ({
  list: vi.fn<() => Promise<AccountSession[]>>(),
  confirm: vi.fn<(id: string) => Promise<void>>(),
  deny: vi.fn<(id: string) => Promise<void>>(),
  answer: vi.fn<(id: string, request: string, commit: string) => Promise<KeyAnswer>>(),
  code: vi.fn<(answer: KeyAnswer, reveal: string) => Promise<string | null>>(),
  send: vi.fn<(answer: KeyAnswer, userId: string) => Promise<boolean>>(),
}));
vi.mock("../account-security/sessions", () => ({ listSessions: api.list, confirmSession: api.confirm, denySession: api.deny }));
vi.mock("./key-answer", () => ({
  HANDOFF_REVEAL_POLL: 1500,
  answerKeyRequest: api.answer,
  answerCode: api.code,
  sendHistoryKey: api.send,
}));

const { NewLoginPrompt } = await import("./NewLoginPrompt");

function session(fields: Partial<AccountSession>): AccountSession {
  return {
    id: "s2",
    deviceName: "Firefox on Linux",
    platform: "web",
    appVersion: "0.1.0",
    createdAt: "2026-12-31T10:00:00Z",
    lastActive: "today",
    confirmed: false,
    current: false,
    needsAnswer: true,
    ...fields,
  };
}

const current = session({ id: "s1", current: true, confirmed: true, needsAnswer: false });
const withRequest = { keyRequest: "REQ", keyCommit: "COMMIT" };

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
  order.length = 0;
  api.list.mockReset();
  api.confirm.mockReset().mockImplementation(async (id) => void order.push(`confirm ${id}`));
  api.deny.mockReset().mockImplementation(async (id) => void order.push(`deny ${id}`));
  api.answer.mockReset().mockImplementation(async (sessionId, keyRequest, keyCommit) => {
    order.push(`answer ${sessionId}`);
    return { sessionId, keyRequest, keyCommit, answer: {} as KeyAnswer["answer"] };
  });
  api.code.mockReset().mockResolvedValue("123 456");
  api.send.mockReset().mockImplementation(async (answer) => {
    order.push(`send ${answer.sessionId}`);
    return true;
  });
});

afterEach(() => {
  vi.useRealTimers();
});

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const button = (name: string) => screen.queryByRole("button", { name });
const show = (sessions: AccountSession[]) => render(<NewLoginPrompt sessions={sessions} userId="u1" />);

describe("NewLoginPrompt", () => {
  it("lists only other sessions that are new, need an answer or ask for the key", () => {
    show([current, session({ id: "s3", confirmed: true, needsAnswer: false })]);
    expect(screen.queryByRole("heading")).toBeNull();
  });

  it("\"It’s me\" confirms a new session without a key request; \"End session\" refuses one", async () => {
    const view = show([current, session({ deviceName: "" })]);
    expect(screen.getByRole("heading").textContent).toBe("New login");
    expect(screen.getByText("Unknown device")).toBeDefined();
    expect(button("Give it my messages")).toBeNull();
    fireEvent.click(button("It’s me")!);
    await advance(0);
    expect(order).toEqual(["confirm s2"]);
    expect(screen.queryByRole("heading")).toBeNull();

    view.rerender(<NewLoginPrompt sessions={[current, session({ id: "s4" })]} userId="u1" />);
    fireEvent.click(button("End session")!);
    await advance(0);
    expect(order).toEqual(["confirm s2", "deny s4"]);
    expect(screen.queryByRole("heading")).toBeNull();
  });

  it("\"Give it my messages\" answers without confirming; \"Yes, same code\" confirms, then sends the key", async () => {
    const waiting = session(withRequest);
    api.list.mockResolvedValue([current, { ...waiting, keyReveal: "NONCE" }]);
    show([current, waiting]);
    fireEvent.click(button("Give it my messages")!);
    await advance(0);
    expect(order).toEqual(["answer s2"]);
    expect(screen.getByText("Getting the code…")).toBeDefined();
    expect(button("Yes, same code")).toBeNull();
    await advance(1500);
    expect(api.code).toHaveBeenCalledWith(expect.objectContaining({ sessionId: "s2", keyRequest: "REQ" }), "NONCE");
    expect(screen.getByLabelText("Code").textContent).toBe("123 456");
    fireEvent.click(button("Yes, same code")!);
    await advance(0);
    expect(order).toEqual(["answer s2", "confirm s2", "send s2"]);
    expect(screen.queryByRole("heading")).toBeNull();
  });

  it("\"No\" dismisses the hand-off and leaves the session unconfirmed", async () => {
    api.list.mockResolvedValue([current, session({ ...withRequest, keyReveal: "NONCE" })]);
    show([current, session(withRequest)]);
    fireEvent.click(button("Give it my messages")!);
    await advance(0);
    await advance(1500);
    fireEvent.click(button("No")!);
    expect(order).toEqual(["answer s2"]);
    expect(screen.queryByRole("heading")).toBeNull();
  });

  it("answers a confirmed session's key request at once and refuses a reveal that does not match", async () => {
    const confirmed = session({ ...withRequest, confirmed: true, needsAnswer: false });
    api.list.mockResolvedValue([current, { ...confirmed, keyReveal: "BAD" }]);
    api.code.mockResolvedValue(null);
    show([current, confirmed]);
    await advance(0);
    expect(order).toEqual(["answer s2"]);
    expect(screen.getByRole("heading").textContent).toBe("Open your messages?");
    await advance(1500);
    expect(screen.getByRole("alert").textContent).toBe("Something is wrong with this request. It was not approved.");
    expect(api.send).not.toHaveBeenCalled();
    expect(screen.queryByRole("heading")).toBeNull();
  });

  it("dismisses a hand-off whose key request changed while waiting, and does not answer it again", async () => {
    const confirmed = session({ ...withRequest, confirmed: true, needsAnswer: false });
    api.list.mockResolvedValue([current, { ...confirmed, keyRequest: "OTHER" }]);
    show([current, confirmed]);
    await advance(0);
    await advance(1500);
    expect(screen.queryByRole("heading")).toBeNull();
    await advance(5000);
    expect(api.answer).toHaveBeenCalledTimes(1);
    expect(api.code).not.toHaveBeenCalled();
  });

  it("shows \"Could not answer. Try again.\" when an answer fails", async () => {
    api.confirm.mockRejectedValue(new Error("offline"));
    show([current, session({})]);
    fireEvent.click(button("It’s me")!);
    await advance(0);
    expect(screen.getByRole("alert").textContent).toBe("Could not answer. Try again.");
    expect(screen.getByRole("heading").textContent).toBe("New login");
  });
});
