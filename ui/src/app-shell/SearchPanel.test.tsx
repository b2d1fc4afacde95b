import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { raiseEngineEvent } from "../engine/events";
import type { FoundUser } from "../engine/people";
import type { MessageEntry } from "../message";
import { SearchPanel, type Searchers } from "./SearchPanel";
import { chatBadges } from "./search-results";
import { ME, PERSONA, testChat, testEntry } from "./testing";

const profiles = vi.hoisted(() => ({ names: new Map<string, string>() }));
vi.mock("../profiles/peer-profiles", async (original) => ({
  ...(await original<object>()),
  peerProfile: async (userId: string) => ({ first: "", last: "", name: profiles.names.get(userId) ?? "", bio: "" }),
}));

/** A searcher whose answers the test releases, each for the question it was asked. */
function heldSearch<T>() {
  const asked: { question: string; answer: (value: T) => void; fail: () => void }[] = [];
  const run = vi.fn(
    (question: string) =>
      new Promise<T>((answer, reject) => asked.push({ question, answer, fail: () => reject(new Error("offline")) })),
  );
  return { run, asked };
}

function setup(query: string, chats = [testChat("a"), testChat("b", { peer: { id: "peer-b", username: "bob", badges: {} } })]) {
  const users = heldSearch<FoundUser[]>();
  const messages = heldSearch<MessageEntry[]>();
  const searchers: Searchers = { users: users.run, messages: (_chats, match) => messages.run(match) };
  const props = { chats, onOpenChat: vi.fn(), onSubmitUsername: vi.fn(), onChatMenu: vi.fn(), searchers, now: Date.UTC(2026, 2, 2, 12) };
  const view = render(<SearchPanel query={query} {...props} />);
  const retype = (next: string) => view.rerender(<SearchPanel query={next} {...props} />);
  return { users, messages, props, retype };
}

const settle = () => act(async () => undefined);
const wait = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(720);
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(360);
  profiles.names.clear();
});
afterEach(() => vi.useRealTimers());

describe("which sections run", () => {
  it.each([
    ["@", false, false],
    ["b", false, false],
    ["bo", false, true],
    ["@bo", false, true],
    ["@b", false, false],
    ["bob", true, true],
    ["@bob", true, true],
    ["bo b", false, true],
    ["  bob  ", true, true],
    ["x".repeat(33), false, true],
  ])("%j: people %s, messages %s", async (query, people, messages) => {
    const { users, messages: found } = setup(query);
    await wait(1000);
    expect(users.run.mock.calls.length > 0).toBe(people);
    expect(found.run.mock.calls.length > 0).toBe(messages);
    if (people) expect(users.run).toHaveBeenCalledWith(query.trim().replace(/^@/, ""));
  });

  it("asks people 250 ms and messages 300 ms after the last change, once per settled query", async () => {
    const { users, messages, retype } = setup("bo");
    await wait(200);
    retype("bob");
    await wait(249);
    expect(users.run).not.toHaveBeenCalled();
    await wait(1);
    expect(users.run).toHaveBeenCalledTimes(1);
    await wait(49);
    expect(messages.run).not.toHaveBeenCalled();
    await wait(1);
    expect(messages.run.mock.calls).toEqual([["bob"]]);
  });

  it("\"@\" alone lists every chat, Saved Messages too", async () => {
    setup("@", [testChat("a"), testChat("s", { kind: "self", peer: null }), testChat("b")]);
    await settle();
    expect(screen.getByRole("heading", { name: "Chats" })).toBeTruthy();
    expect(screen.getAllByRole("listitem")).toHaveLength(3);
    expect(screen.getByText("Saved Messages")).toBeTruthy();
  });
});

describe("answers", () => {
  it("drops an answer that comes after the query changed, and shows the current one", async () => {
    const { users, retype } = setup("alice");
    await wait(250);
    retype("alina");
    await wait(250);
    await act(async () => users.asked[1]!.answer([{ id: "u2", username: "alina", badges: {} }]));
    await act(async () => users.asked[0]!.answer([{ id: "u1", username: "alice", badges: {} }]));
    expect(screen.getByText("@alina")).toBeTruthy();
    expect(screen.queryByText("@alice")).toBeNull();
  });

  it("leaves out people who already have a chat with the main identity, not those met only as a persona", async () => {
    const chats = [testChat("a", { peer: { id: "u1", username: "carla", badges: {} } }), testChat("p", { as: PERSONA, me: PERSONA, peer: { id: "u2", username: "carlos", badges: {} } })];
    const { users } = setup("carl", chats);
    await wait(300);
    await act(async () =>
      users.asked[0]!.answer([
        { id: "u1", username: "carla", badges: {} },
        { id: "u2", username: "carlos", badges: {} },
      ]),
    );
    const people = screen.getByRole("heading", { name: "Global search" }).parentElement!.nextElementSibling!;
    expect(people.textContent).toContain("@carlos");
    expect(screen.getAllByText("@carla")).toHaveLength(1);
  });

  it("says \"Searching…\" until both searches answered, then \"No results.\"; a failing message search counts as answered", async () => {
    const { users, messages } = setup("zed");
    expect(screen.getByRole("status").textContent).toBe("Searching…");
    await wait(300);
    await act(async () => users.asked[0]!.answer([]));
    expect(screen.getByRole("status").textContent).toBe("Searching…");
    await act(async () => messages.asked[0]!.fail());
    expect(screen.getByRole("status").textContent).toBe("No results.");
  });

  it("a failing people search gives no people", async () => {
    const { users, messages } = setup("zed");
    await wait(300);
    await act(async () => users.asked[0]!.fail());
    await act(async () => messages.asked[0]!.answer([]));
    expect(screen.getByRole("status").textContent).toBe("No results.");
  });

  it("shows matching messages newest first as given, with the chat's name, the plain text and its time; opens the chat", async () => {
    const { messages, props } = setup("hello");
    await wait(300);
    await act(async () =>
      messages.asked[0]!.answer([
        testEntry("b", "m2", Date.UTC(2026, 2, 2, 10, 5), { text: "**hello** there" }),
        testEntry("a", "m1", Date.UTC(2026, 2, 1, 9), { text: "hello" }),
        testEntry("gone", "m0", Date.UTC(2026, 2, 1, 8), { text: "hello from a chat no longer listed" }),
      ]),
    );
    const rows = screen.getAllByRole("listitem");
    expect(rows).toHaveLength(2);
    expect(rows[0]!.textContent).toContain("@bob");
    expect(rows[0]!.textContent).toContain("hello there");
    expect(rows[0]!.textContent).not.toContain("**");
    fireEvent.click(rows[0]!.querySelector("button")!);
    expect(props.onOpenChat).toHaveBeenCalledWith("b");
  });
});

describe("rows", () => {
  it("a found person is submitted as a user name; a chat result opens, and its menu opens from the keyboard", async () => {
    const { users, props } = setup("bob");
    await wait(250);
    await act(async () => users.asked[0]!.answer([{ id: "u9", username: "bobby", badges: {} }]));
    fireEvent.click(screen.getByText("@bobby").closest("button")!);
    expect(props.onSubmitUsername).toHaveBeenCalledWith("bobby");
    const chatRow = screen.getByText("@bob").closest("button")!;
    fireEvent.click(chatRow);
    expect(props.onOpenChat).toHaveBeenCalledWith("b");
    fireEvent.keyDown(chatRow, { key: "F10", shiftKey: true });
    fireEvent.keyDown(chatRow, { key: "ContextMenu" });
    expect(props.onChatMenu).toHaveBeenCalledTimes(2);
    expect(props.onChatMenu.mock.calls[0]![0]).toBe("b");
  });

  it("matches a chat by its peer's profile name once read, and shows the user name below it", async () => {
    profiles.names.set("peer-b", "Roberta Lind");
    setup("robert");
    await settle();
    const row = screen.getByText("Roberta Lind").closest("button")!;
    expect(row.textContent).toContain("@bob");
  });

  it("reads a peer's profile again when it changes, so a new name matches", async () => {
    setup("roberta");
    await settle();
    expect(screen.queryByText("Roberta Lind")).toBeNull();
    profiles.names.set("peer-b", "Roberta Lind");
    await act(async () => raiseEngineEvent("profile", { userId: "peer-b" }));
    expect(screen.getByText("Roberta Lind")).toBeTruthy();
  });

  it("draws only the results that can be seen", async () => {
    const chats = Array.from({ length: 500 }, (_, i) => testChat(`c${i}`, { me: ME }));
    setup("user", chats);
    await settle();
    expect(screen.getAllByRole("listitem").length).toBeLessThan(40);
  });
});

describe("a result's badges", () => {
  it.each([
    ["a main chat: the peer's", testChat("a", { peer: { id: "u1", username: "maya", badges: { verified: true, junk: 1 } } }), { verified: true }],
    ["an own persona's chat: the anonymous label", testChat("p", { as: PERSONA, me: PERSONA }), { label: { text: "You’re anonymous" } }],
    ["Saved Messages: none", testChat("s", { kind: "self", peer: null }), {}],
  ])("%s", (_case, chat, badges) => expect(chatBadges(chat)).toEqual(badges));
});
