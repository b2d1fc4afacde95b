// Reconciliation runs once per chat at a time, and a list of chats skips those done within a minute.
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { chatFromRecord } from "./chat";
import { forgetChatMemory } from "./chat-memory";
import { reconcileChat, reconcileChats } from "./reconcile";
import { reconcileOnce } from "./reconcile-once";

vi.mock("./reconcile-once", () => ({ reconcileOnce: vi.fn() }));

const run = vi.mocked(reconcileOnce);
const chat = (id: string) => chatFromRecord({ id }, null, "me");

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date("2026-12-31T12:00:00Z"));
  forgetChatMemory();
  run.mockReset();
});

afterEach(() => vi.useRealTimers());

test("calls while one runs share its outcome, and the next call runs anew", async () => {
  let fail!: (error: Error) => void;
  run.mockImplementationOnce(() => new Promise((_resolve, reject) => (fail = reject)));
  run.mockResolvedValueOnce(undefined);
  const first = reconcileChat(chat("c1"));
  const second = reconcileChat(chat("c1"));
  const other = reconcileChat(chat("c2"));
  expect(run).toHaveBeenCalledTimes(2);
  fail(new Error("refused"));
  await expect(first).rejects.toThrow("refused");
  await expect(second).rejects.toThrow("refused");
  await other;

  run.mockResolvedValueOnce(undefined);
  await reconcileChat(chat("c1"));
  expect(run).toHaveBeenCalledTimes(3);
});

test("reconcileChats skips a chat reconciled 59 s ago, not one of 60 s, and goes on past a failure", async () => {
  run.mockResolvedValue(undefined);
  await reconcileChat(chat("recent"));
  await reconcileChat(chat("older"));
  vi.setSystemTime(Date.now() + 59_000);
  await reconcileChat(chat("recent"));
  vi.setSystemTime(Date.now() + 1_000);
  run.mockClear();
  run.mockRejectedValueOnce(new Error("offline"));

  await reconcileChats([chat("never"), chat("recent"), chat("older")]);
  expect(run.mock.calls.map(([given]) => given.id)).toEqual(["never", "older"]);
});

test("a failed reconciliation does not count as done", async () => {
  run.mockRejectedValueOnce(new Error("offline"));
  await expect(reconcileChat(chat("c1"))).rejects.toThrow("offline");
  run.mockResolvedValue(undefined);
  await reconcileChats([chat("c1")]);
  expect(run).toHaveBeenCalledTimes(2);
});
