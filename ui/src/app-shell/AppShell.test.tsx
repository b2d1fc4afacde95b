import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { ApiError } from "../api/api-error";
import type { AccountSession } from "../account-security/sessions";
import type { ChatRowProps } from "../chat-row";
import { AppShell, type ShellMe } from "./AppShell";
import { FakeShellEngine } from "./fake-shell-engine";
import { MUTE_DAYS } from "./chat-menu";
import { CHECK_LOGINS_EVENT, LoginChecks, SESSIONS_POLL_UNCONFIRMED } from "./LoginChecks";
import { ME, testChat, testEntry } from "./testing";

// The panes other parts fill are stood in for: the shell's own work is under test here.
vi.mock("../chat-view/ChatView", () => ({
  ChatView: ({ chat, readAt, onForward }: { chat: { id: string }; readAt: number; onForward: (entry: object, authorName: string) => void }) => (
    <section aria-label="Chat view" data-chat={chat.id} data-read-at={readAt}>
      <button onClick={() => onForward({ messageId: "f1", chatId: chat.id, from: "peer", at: 1, text: "pass it on", fa: true }, "Sam Reed")}>Forward</button>
    </section>
  ),
}));
vi.mock("../settings/SettingsView", () => ({ SettingsView: () => <section aria-label="Settings view" /> }));
vi.mock("../emoji/EmojiStatusButton", () => ({ EmojiStatusButton: ({ name }: { name: string }) => <span data-own-name={name} /> }));
vi.mock("../updates", () => ({ UpdateBanner: () => null }));
vi.mock("./PeerRow", async () => {
  const { ChatRow } = await import("../chat-row");
  type Row = Omit<ChatRowProps, "name" | "onMenu"> & { nameOf: (name: string) => string; onMenu?: ChatRowProps["onMenu"] };
  return { PeerRow: ({ nameOf, onMenu, ...row }: Row) => <ChatRow {...row} name={nameOf("")} onMenu={onMenu ?? (() => undefined)} /> };
});

const CONFIRMED: ShellMe = { id: ME, username: "ann", confirmed: true, deviceId: "device-1", hasPassword: false };

let engine: FakeShellEngine;

beforeEach(() => {
  engine = new FakeShellEngine();
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(720);
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(360);
  vi.spyOn(document, "hasFocus").mockReturnValue(true);
  window.history.replaceState(null, "", "/chats/");
});

afterEach(() => {
  vi.useRealTimers();
});

function mount(me: ShellMe = CONFIRMED, sessions: AccountSession[] = []) {
  return render(<AppShell me={me} sessions={sessions} engine={engine} onSignOut={vi.fn()} />);
}

const rowOf = (name: string) => within(screen.getByRole("list")).getByText(name).closest("button")!;

describe("start and list", () => {
  test("shows the cached list until the live one arrives, then the live list in order with unread counts", async () => {
    engine.since = 1000;
    engine.cached = [testChat("old")];
    engine.chats = [testChat("a"), testChat("b", { pinned: true }), testChat("c")];
    engine.archive = {
      a: [testEntry("a", "a1", 2000), testEntry("a", "a2", 3000, { from: ME })],
      c: [testEntry("c", "c1", 500), testEntry("c", "c2", 4000)],
    };
    engine.marks = { c: { read: 100 } };
    mount();
    await screen.findByText("@user_a");
    expect(engine.startMessaging).toHaveBeenCalledWith(ME, "device-1");
    const names = () => screen.getAllByRole("listitem").map((item) => item.querySelector(".tw-chat-row-name")?.textContent);
    // Saved Messages first, then the pinned chat, then by latest message.
    await waitFor(() => expect(names()).toEqual(["Saved Messages", "@user_b", "@user_c", "@user_a"]));
    expect(screen.queryByText("@user_old")).toBeNull();
    // c: both after its own read mark; a: one from the peer after `since`, the own one not counted.
    await waitFor(() => expect(engine.badge).toBe(3));
  });

  test("a failing first load says so; the engine events and realtime stop on unmount", async () => {
    engine.listFails = new Error("down");
    const { unmount } = mount();
    await screen.findByText("Could not load your chats.");
    expect(engine.listeners("message")).toBe(1);
    unmount();
    expect(engine.listeners("message")).toBe(0);
    expect(engine.stopRealtime).toHaveBeenCalledTimes(1);
  });

  test("an unconfirmed session shows only its warning and starts no messaging", async () => {
    mount({ ...CONFIRMED, confirmed: false });
    await screen.findByText("Confirm this login from one of your other devices.");
    expect(screen.queryByRole("search")).toBeNull();
    expect(screen.queryByRole("list")).toBeNull();
    expect(engine.startMessaging).not.toHaveBeenCalled();
    expect(engine.startRealtime).not.toHaveBeenCalled();
  });
});

describe("arriving messages", () => {
  async function withChat(fields = {}) {
    engine.chats = [testChat("a", fields)];
    mount();
    await screen.findByText("@user_a");
    await waitFor(() => expect(engine.badge).toBe(0));
  }

  test("count in the row and the badge, raise the in-app notice with sound, and count 0 once opened", async () => {
    await withChat();
    act(() => engine.raise("message", testEntry("a", "m1", Date.now(), { text: "hi there" })));
    await waitFor(() => expect(engine.badge).toBe(1));
    const notice = await screen.findByRole("button", { name: "New from @user_a" });
    expect(notice.textContent).toContain("hi there");
    expect(engine.showNotification).toHaveBeenCalledWith({ id: "m1", chatId: "a", title: "@user_a", text: "hi there" }, "full");
    expect(engine.playSound).toHaveBeenCalledTimes(1);
    fireEvent.click(rowOf("@user_a"));
    await waitFor(() => expect(engine.badge).toBe(0));
    expect(screen.getByRole("region", { name: "Chat view" }).dataset.chat).toBe("a");
  });

  test("the first message of a chat not listed yet is told once the list holds the chat", async () => {
    await withChat();
    engine.chats = [testChat("a"), testChat("n")];
    act(() => engine.raise("message", testEntry("n", "n1", Date.now(), { text: "first words" })));
    expect(await screen.findByRole("button", { name: "New from @user_n" })).toBeTruthy();
    expect(engine.showNotification).toHaveBeenCalledWith({ id: "n1", chatId: "n", title: "@user_n", text: "first words" }, "full");
  });

  test.each([
    { name: "a muted chat: nothing, and no count without badgeMuted", fields: { mutedUntil: "2999-01-01T00:00:00.000Z" }, desktop: false, inApp: true, notice: false, sound: false, badge: 0 },
    { name: "a desktop notification shown: no in-app notice, the sound", fields: {}, desktop: true, inApp: true, notice: false, sound: true, badge: 1 },
    { name: "in-app notices off: neither notice nor sound", fields: {}, desktop: false, inApp: false, notice: false, sound: false, badge: 1 },
  ])("$name", async ({ fields, desktop, inApp, notice, sound, badge }) => {
    await withChat(fields);
    engine.desktopShown = desktop;
    engine.prefs = { ...engine.prefs, inApp };
    act(() => engine.raise("message", testEntry("a", "m1", Date.now())));
    await waitFor(() => expect(engine.badge).toBe(badge));
    await act(async () => undefined);
    expect(screen.queryByRole("button", { name: /New from/ }) !== null).toBe(notice);
    expect(engine.playSound).toHaveBeenCalledTimes(sound ? 1 : 0);
  });

  test("a muted chat counts in the badge once badgeMuted is turned on", async () => {
    await withChat({ mutedUntil: "2999-01-01T00:00:00.000Z" });
    act(() => engine.raise("message", testEntry("a", "m1", Date.now())));
    await act(async () => undefined);
    expect(engine.badge).toBe(0);
    act(() => engine.changePrefs({ badgeMuted: true }));
    expect(engine.badge).toBe(1);
  });

  test("a live arrival outlasts a list load whose archive page does not hold it yet", async () => {
    await withChat();
    act(() => engine.raise("message", testEntry("a", "m1", Date.now(), { text: "just now" })));
    const list = screen.getByRole("list");
    await within(list).findByText("just now");
    act(() => engine.raise("chats", undefined));
    await waitFor(() => expect(engine.archiveEntries.mock.calls.length).toBeGreaterThanOrEqual(2));
    await act(async () => undefined);
    expect(within(list).getByText("just now")).toBeTruthy();
    expect(engine.badge).toBe(1);
  });

  test("a message for a chat not in the list loads the list again; a cleared chat empties its row", async () => {
    await withChat();
    engine.chats = [...engine.chats, testChat("n")];
    act(() => engine.raise("message", testEntry("n", "n1", Date.now(), { text: "new one" })));
    await screen.findByText("@user_n");
    act(() => engine.raise("message", testEntry("a", "a1", Date.now(), { text: "to be cleared" })));
    await screen.findByText("to be cleared");
    const pagesBefore = engine.archiveEntries.mock.calls.length;
    fireEvent.click(rowOf("@user_a"));
    await screen.findByRole("region", { name: "Chat view" });
    engine.chats = engine.chats.filter((chat) => chat.id !== "a");
    act(() => engine.raise("cleared", { chatId: "a" }));
    // The list alone is read again; the chat gone from it leaves the selection.
    await waitFor(() => expect(within(screen.getByRole("list")).queryByText("to be cleared")).toBeNull());
    await waitFor(() => expect(screen.queryByRole("region", { name: "Chat view" })).toBeNull());
    expect(engine.archiveEntries.mock.calls.length).toBe(pagesBefore);
  });
});

describe("typing and the login checks", () => {
  test("a peer's typing shows in the row until their message comes; an own identity's is left out", async () => {
    engine.chats = [testChat("a"), testChat("b")];
    engine.archive = { a: [testEntry("a", "a1", 1000, { text: "earlier" })] };
    mount();
    const list = await screen.findByRole("list");
    await within(list).findByText("earlier");
    act(() => engine.realtime!.onTyping("b", ME));
    act(() => engine.realtime!.onTyping("a", "peer-a"));
    expect(within(list).getAllByText("typing…")).toHaveLength(1);
    act(() => engine.raise("message", testEntry("a", "a2", Date.now(), { text: "here it is" })));
    await within(list).findByText("here it is");
    expect(within(list).queryByText("typing…")).toBeNull();
  });

  test("an unconfirmed session polls every 5 s and reloads once, as soon as it is confirmed", async () => {
    vi.useFakeTimers();
    const reload = vi.fn();
    const current = (confirmed: boolean): AccountSession => ({ id: "s1", current: true, confirmed }) as AccountSession;
    engine.sessions = [current(false)];
    render(<LoginChecks engine={engine} userId={ME} confirmed={false} sessions={engine.sessions} reload={reload} />);
    await act(async () => vi.advanceTimersByTimeAsync(SESSIONS_POLL_UNCONFIRMED * 2));
    expect(engine.listSessions).toHaveBeenCalledTimes(3);
    expect(engine.listApprovals).not.toHaveBeenCalled();
    engine.sessions = [current(true)];
    await act(async () => vi.advanceTimersByTimeAsync(SESSIONS_POLL_UNCONFIRMED * 3));
    expect(reload).toHaveBeenCalledTimes(1);
  });

  test("a confirmed session shows the first login approval as a floating dialog, and re-reads 0, 2.5 and 6 s after \"tw-check-logins\"", async () => {
    vi.useFakeTimers();
    engine.listApprovals.mockResolvedValue([{ id: "ap1", deviceName: "Laptop", platform: "Linux" }] as never);
    render(<LoginChecks engine={engine} userId={ME} confirmed sessions={[]} />);
    await act(async () => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole("dialog", { name: "Login request" })).toBeTruthy();
    const before = engine.listSessions.mock.calls.length;
    act(() => void window.dispatchEvent(new Event(CHECK_LOGINS_EVENT)));
    await act(async () => vi.advanceTimersByTimeAsync(6000));
    expect(engine.listSessions.mock.calls.length - before).toBe(3);
  });
});

describe("chat menu", () => {
  async function openMenu(name: string) {
    fireEvent.contextMenu(rowOf(name), { clientX: 20, clientY: 30 });
    return screen.findByRole("menu");
  }

  test("mute sends a time 3650 days ahead; a failing change shows the service's message", async () => {
    engine.chats = [testChat("a")];
    mount();
    await screen.findByText("@user_a");
    fireEvent.click(within(await openMenu("@user_a")).getByRole("menuitem", { name: "Mute" }));
    await waitFor(() => expect(engine.setChatPrefs).toHaveBeenCalledTimes(1));
    const [, prefs] = engine.setChatPrefs.mock.calls[0]!;
    const ahead = Date.parse(String(prefs.mutedUntil)) - Date.now();
    expect(Math.round(ahead / 86_400_000)).toBe(MUTE_DAYS);

    engine.prefsFail = new ApiError({ status: 403, code: "forbidden", message: "Not allowed here." });
    fireEvent.click(within(await openMenu("@user_a")).getByRole("menuitem", { name: "Pin" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Not allowed here.");
  });

  test("mark as read reads up to the peer's last message, without a receipt to an incoming request", async () => {
    engine.chats = [testChat("a", { markedUnread: true })];
    engine.archive = { a: [testEntry("a", "a1", 5000), testEntry("a", "a2", 6000, { from: ME })] };
    engine.requests = new Map([["peer-a", { id: "r1", userId: "peer-a", direction: "incoming" }]]);
    mount();
    await screen.findByText("@user_a");
    await waitFor(() => expect(engine.archiveEntries).toHaveBeenCalled());
    await act(async () => undefined);
    fireEvent.click(within(await openMenu("@user_a")).getByRole("menuitem", { name: "Mark as read" }));
    await waitFor(() => expect(engine.markRead).toHaveBeenCalledTimes(1));
    expect(engine.setChatPrefs).toHaveBeenCalledWith("a", { markedUnread: false });
    expect(engine.markRead.mock.calls[0]!.slice(1)).toEqual([5000, false]);
  });

  test("delete asks first; the box for the peer starts unchecked each time and decides forEveryone", async () => {
    engine.chats = [testChat("a"), testChat("b")];
    mount();
    await screen.findByText("@user_a");
    fireEvent.click(within(await openMenu("@user_a")).getByRole("menuitem", { name: "Delete chat" }));
    const box = await screen.findByRole("checkbox", { name: "Also delete for @user_a" });
    fireEvent.click(box);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    fireEvent.click(within(await openMenu("@user_a")).getByRole("menuitem", { name: "Delete chat" }));
    expect((screen.getByRole("checkbox", { name: "Also delete for @user_a" }) as HTMLInputElement).checked).toBe(false);
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(engine.deleteChat).toHaveBeenCalledWith(expect.objectContaining({ id: "a" }), false));

    fireEvent.click(within(await openMenu("@user_b")).getByRole("menuitem", { name: "Delete chat" }));
    fireEvent.click(screen.getByRole("checkbox", { name: "Also delete for @user_b" }));
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(engine.deleteChat).toHaveBeenLastCalledWith(expect.objectContaining({ id: "b" }), true));
    await waitFor(() => expect(screen.queryByText("@user_b")).toBeNull());
  });
});

describe("forwarding", () => {
  async function forwardFromA() {
    engine.chats = [testChat("a"), testChat("b")];
    mount();
    await screen.findByText("@user_a");
    fireEvent.click(rowOf("@user_a"));
    fireEvent.click(await screen.findByRole("button", { name: "Forward" }));
    const dialog = await screen.findByRole("dialog", { name: "Forward to" });
    return within(dialog);
  }

  test("picking closes the dialog at once; once sent the target is selected and the list reloaded", async () => {
    let sent!: () => void;
    engine.forwardMessage.mockImplementationOnce(() => new Promise<void>((done) => (sent = done)));
    const dialog = await forwardFromA();
    fireEvent.click(dialog.getByRole("checkbox"));
    fireEvent.click(dialog.getByText("@user_b").closest("button")!);
    expect(screen.queryByRole("dialog", { name: "Forward to" })).toBeNull();
    expect(engine.forwardMessage).toHaveBeenCalledWith(expect.objectContaining({ messageId: "f1" }), expect.objectContaining({ id: "b" }), null);
    const loads = engine.listChats.mock.calls.length;
    expect(screen.getByRole("region", { name: "Chat view" }).dataset.chat).toBe("a");
    await act(async () => sent());
    expect(screen.getByRole("region", { name: "Chat view" }).dataset.chat).toBe("b");
    expect(engine.listChats.mock.calls.length).toBe(loads + 1);
  });

  test.each([
    ["the service's message", new ApiError({ status: 403, code: "forbidden", message: "Forwarding is off for this message." }), "Forwarding is off for this message."],
    ["an error without a message", new Error(""), "Could not forward."],
    ["a rejection that is no error", "offline", "Could not forward."],
  ])("a failure shows %s in the shell's error line and keeps the chat", async (_case, failure, text) => {
    engine.forwardFails = failure;
    const dialog = await forwardFromA();
    fireEvent.click(dialog.getByText("@user_b").closest("button")!);
    const line = await screen.findByRole("alert");
    expect(line.textContent).toBe(text);
    expect(line.closest("aside")).not.toBeNull();
    expect(screen.queryByRole("dialog", { name: "Forward to" })).toBeNull();
    expect(screen.getByRole("region", { name: "Chat view" }).dataset.chat).toBe("a");
    expect(engine.forwardMessage.mock.calls[0]![2]).toBe("Sam Reed");
    // Typing in the search field clears it, as with the other chat actions.
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "x" } });
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("fragments and the search shortcut", () => {
  test.each([
    { hash: "#with=bob", dialog: "Message @bob", url: "/chats/" },
    { hash: "#with=user_a", dialog: null, url: "/chats/", opened: "a" },
    { hash: "#with=bo", dialog: null, url: "/chats/#with=bo" },
    { hash: "#with=bo-b", dialog: null, url: "/chats/#with=bo-b" },
    { hash: "#chat=official", dialog: null, url: "/chats/", official: true },
  ])("the start fragment $hash", async ({ hash, dialog, url, opened, official }) => {
    engine.chats = [testChat("a")];
    window.history.replaceState(null, "", `/chats/${hash}`);
    mount();
    if (opened) expect((await screen.findByRole("region", { name: "Chat view" })).dataset.chat).toBe(opened);
    if (dialog) await screen.findByRole("dialog", { name: dialog });
    if (official) await screen.findByText("No official messages yet.");
    if (!dialog) expect(screen.queryByRole("dialog", { name: /Message @/ })).toBeNull();
    expect(window.location.pathname + window.location.hash).toBe(url);
  });

  test("a later \"#with=\" opens the start-as dialog; a later \"#chat=\" does nothing", async () => {
    engine.chats = [testChat("a")];
    mount();
    await screen.findByText("@user_a");
    act(() => {
      window.history.replaceState(null, "", "/chats/#chat=official");
      window.dispatchEvent(new HashChangeEvent("hashchange"));
    });
    expect(screen.queryByText("No official messages yet.")).toBeNull();
    act(() => {
      window.history.replaceState(null, "", "/chats/#with=carol");
      window.dispatchEvent(new HashChangeEvent("hashchange"));
    });
    await screen.findByRole("dialog", { name: "Message @carol" });
    expect(window.location.hash).toBe("");
  });

  test("Ctrl+K and Meta+K (not with Shift) focus the search field; a narrow window also clears the selection", async () => {
    engine.chats = [testChat("a")];
    mount();
    await screen.findByText("@user_a");
    fireEvent.click(rowOf("@user_a"));
    await screen.findByRole("region", { name: "Chat view" });
    const field = screen.getByRole("searchbox");
    fireEvent.keyDown(document, { key: "K", ctrlKey: true, shiftKey: true });
    await new Promise((resolve) => requestAnimationFrame(resolve));
    expect(document.activeElement).not.toBe(field);
    fireEvent.keyDown(document, { key: "k", metaKey: true });
    await waitFor(() => expect(document.activeElement).toBe(field));
    expect(screen.getByRole("region", { name: "Chat view" })).toBeTruthy();
    vi.spyOn(window, "innerWidth", "get").mockReturnValue(800);
    fireEvent.keyDown(document, { key: "k", ctrlKey: true });
    await waitFor(() => expect(screen.queryByRole("region", { name: "Chat view" })).toBeNull());
    expect(document.querySelector(".tw-shell")?.getAttribute("data-open")).toBe("false");
  });
});
