import { afterEach, describe, expect, test, vi } from "vitest";
import type { Chat } from "../engine/chat";
import type { MessageRequest } from "../engine/message-requests";
import type { MessageEntry } from "../message";
import type { ReadMarks } from "../vault/contents";
import { AUTO_LOCK_CHECK, shouldLock, startAutoLock, type LockableVault } from "./auto-lock";
import { ARCHIVE_PAGES_AT_ONCE, loadChatList, type ListSink, type ListSource } from "./list-load";
import { LatestOnly, matchingChats, panelStatus, searchPlan } from "./search-plan";
import { testChat, testEntry } from "./testing";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => ((resolve = yes), (reject = no)));
  return { promise, resolve, reject };
}

/** A fake engine whose archive answers the test releases one by one. */
class FakeEngine implements ListSource {
  chats: Chat[] = [];
  pending: { chatId: string; answer: ReturnType<typeof deferred<MessageEntry[]>> }[] = [];
  running = 0;
  mostRunning = 0;
  reconciled: string[][] = [];
  listChats = async () => this.chats;
  listMessageRequests = async () => new Map<string, MessageRequest>();
  readMarks = async (): Promise<Record<string, ReadMarks>> => ({ a: { read: 1 } });
  reconcile = (chats: Chat[]) => void this.reconciled.push(chats.map((c) => c.id));
  archiveEntries(chatId: string): Promise<MessageEntry[]> {
    const answer = deferred<MessageEntry[]>();
    this.pending.push({ chatId, answer });
    this.running += 1;
    this.mostRunning = Math.max(this.mostRunning, this.running);
    return answer.promise.finally(() => (this.running -= 1));
  }
  answer(chatId: string, entries: MessageEntry[] | Error) {
    const index = this.pending.findIndex((p) => p.chatId === chatId);
    const [{ answer }] = this.pending.splice(index, 1) as [(typeof this.pending)[number]];
    if (entries instanceof Error) answer.reject(entries);
    else answer.resolve(entries);
  }
}

class Shown implements ListSink {
  lists: string[][] = [];
  shownMarks: Record<string, ReadMarks> = {};
  entriesOf: Record<string, MessageEntry[]> = {};
  list = (chats: Chat[]) => void this.lists.push(chats.map((c) => c.id));
  marks = (marks: Record<string, ReadMarks>) => void (this.shownMarks = marks);
  entries = (chatId: string, entries: MessageEntry[]) => void (this.entriesOf[chatId] = entries);
  recent = (chatId: string) => this.entriesOf[chatId];
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("list loads", () => {
  test("the list shows first; archive pages run at most six at a time, newest activity first; a failing page leaves what is shown", async () => {
    const engine = new FakeEngine();
    engine.chats = Array.from({ length: 9 }, (_, i) => testChat(`c${i}`));
    const shown = new Shown();
    shown.entriesOf = { c0: [testEntry("c0", "kept", 5)], c7: [testEntry("c7", "x", 90)], c8: [testEntry("c8", "y", 80)] };
    const load = loadChatList(engine, shown);
    await settle();
    expect(shown.lists).toEqual([engine.chats.map((c) => c.id)]);
    expect(engine.reconciled).toHaveLength(1);
    expect(shown.shownMarks).toEqual({ a: { read: 1 } });
    expect(engine.pending.map((p) => p.chatId)).toEqual(["c7", "c8", "c0", "c1", "c2", "c3"]);
    engine.answer("c0", new Error("offline"));
    for (const id of ["c7", "c8", "c1", "c2", "c3", "c4", "c5", "c6"]) {
      await settle();
      engine.answer(id, [testEntry(id, `${id}-new`, 1)]);
    }
    await load;
    expect(engine.mostRunning).toBe(ARCHIVE_PAGES_AT_ONCE);
    expect(shown.entriesOf.c0!.map((e) => e.messageId)).toEqual(["kept"]);
    expect(shown.entriesOf.c6!.map((e) => e.messageId)).toEqual(["c6-new"]);
  });

  test("overlapping loads: the last to finish wins per chat", async () => {
    const engine = new FakeEngine();
    engine.chats = [testChat("a"), testChat("b")];
    const shown = new Shown();
    const first = loadChatList(engine, shown);
    await settle();
    const second = loadChatList(engine, shown);
    await settle();
    // pending: first's a, b; second's a, b
    engine.pending[2]!.answer.resolve([testEntry("a", "second", 2)]);
    engine.pending[3]!.answer.resolve([testEntry("b", "second", 2)]);
    await second;
    engine.pending[0]!.answer.resolve([testEntry("a", "first", 1)]);
    engine.pending[1]!.answer.reject(new Error("gone"));
    await first;
    expect(shown.entriesOf.a!.map((e) => e.messageId)).toEqual(["first"]);
    expect(shown.entriesOf.b!.map((e) => e.messageId)).toEqual(["second"]);
  });

  test("a failing list shows nothing and fails the load", async () => {
    const engine = new FakeEngine();
    engine.listChats = () => Promise.reject(new Error("offline"));
    const shown = new Shown();
    await expect(loadChatList(engine, shown)).rejects.toThrow("offline");
    expect(shown.lists).toEqual([]);
  });
});

describe("search", () => {
  test.each([
    ["", null],
    ["   ", null],
    ["@", { match: "", people: null, messages: false }],
    ["al", { match: "al", people: null, messages: true }],
    [" @Alice ", { match: "alice", people: "Alice", messages: true }],
    ["@al", { match: "al", people: null, messages: true }],
    ["ali ce", { match: "ali ce", people: null, messages: true }],
    ["a", { match: "a", people: null, messages: false }],
    ["@@bob", { match: "@bob", people: null, messages: true }],
  ])("sections for %j", (text, plan) => {
    expect(searchPlan(text)).toEqual(plan);
  });

  test("chats match by user name, profile name, anonymous label or Saved Messages", () => {
    const chats = [
      testChat("a", { peer: { id: "pa", username: "alice", badges: {} } }),
      testChat("b", { peer: { id: "pb", username: "bo", badges: {} } }),
      testChat("c", { peer: { id: "pc", username: "secret_carol", badges: { anonymous: "Quiet Fox" } } }),
      testChat("s", { kind: "self", peer: null }),
    ];
    const names: Record<string, string> = { pb: "Bob Builder", pc: "Carol" };
    const ids = (query: string) => matchingChats(chats, query, (id) => names[id]).map((c) => c.id);
    expect(ids("")).toEqual(["a", "b", "c", "s"]);
    expect(ids("ali")).toEqual(["a"]);
    expect(ids("builder")).toEqual(["b"]);
    expect(ids("fox")).toEqual(["c"]);
    expect(ids("carol")).toEqual(["c"]);
    expect(ids("saved")).toEqual(["s"]);
  });

  test("the panel's status", () => {
    const plan = searchPlan("alice")!;
    expect(panelStatus(true, plan, true, false)).toBe("results");
    expect(panelStatus(false, plan, true, true)).toBe("searching");
    expect(panelStatus(false, plan, false, false)).toBe("searching");
    expect(panelStatus(false, plan, false, true)).toBe("none");
    expect(panelStatus(false, searchPlan("a")!, false, false)).toBe("none");
  });

  test("an answer to an earlier question is dropped", () => {
    const latest = new LatestOnly();
    const first = latest.ask();
    const second = latest.ask();
    expect(latest.isCurrent(first)).toBe(false);
    expect(latest.isCurrent(second)).toBe(true);
  });
});

describe("auto-lock", () => {
  const vault = (fields: Partial<Omit<LockableVault, "lock">>) => ({
    status: "unlocked" as LockableVault["status"],
    hasPasscode: true,
    autoLock: 60,
    lock: vi.fn(() => Promise.resolve()),
    ...fields,
  });

  test.each([
    ["idle past the limit", {}, false, 60_001, true],
    ["idle up to the limit", {}, false, 60_000, false],
    ["no passcode never locks", { hasPasscode: false }, true, 10 ** 9, false],
    ["already locked", { status: "locked" as const }, false, 10 ** 9, false],
    ["0 locks on hiding", { autoLock: 0 }, true, 0, true],
    ["0 keeps a shown window open", { autoLock: 0 }, false, 10 ** 9, false],
  ])("%s", (_, fields, hidden, idle, locks) => {
    expect(shouldLock(vault(fields), hidden, idle)).toBe(locks);
  });

  afterEach(() => vi.useRealTimers());

  test("activity renews the idle time; the check runs every 10 s", () => {
    vi.useFakeTimers();
    const lockable = vault({ autoLock: 30 });
    const stop = startAutoLock(lockable);
    vi.advanceTimersByTime(20_000);
    window.dispatchEvent(new Event("keydown"));
    vi.advanceTimersByTime(30_000);
    expect(lockable.lock).not.toHaveBeenCalled();
    vi.advanceTimersByTime(AUTO_LOCK_CHECK);
    expect(lockable.lock).toHaveBeenCalledTimes(1);
    stop();
    vi.advanceTimersByTime(10 * AUTO_LOCK_CHECK);
    expect(lockable.lock).toHaveBeenCalledTimes(1);
  });
});
