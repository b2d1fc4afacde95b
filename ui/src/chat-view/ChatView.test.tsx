import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ME, testChat, testEntry } from "../app-shell/testing";
import { NotInChatYet, type Chat, type MessageRequest } from "../engine";
import type { MessageEntry } from "../message";
import { AttachmentSlotsContext, type AttachmentSlots } from "./attachment-slots";
import { ChatView, type ChatViewProps } from "./ChatView";
import { fakeOperations, type FakeOperations } from "./fake-operations";
import { InfoPanelOperationsContext, type InfoPanelOperations } from "./info-operations";
import { ChatOperationsContext, type ChatOperations } from "./operations";

const T0 = new Date(2026, 5, 10, 12, 0).getTime();
const PEER = "peer-a";

// jsdom lays nothing out: the thread gets a window's size, and scrolling is a no-op.
beforeEach(() => {
  vi.useFakeTimers({ now: T0 + 60_000, toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date", "requestAnimationFrame", "cancelAnimationFrame"] });
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(720);
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(640);
  const tops = new WeakMap<Element, number>();
  vi.spyOn(Element.prototype, "scrollTop", "get").mockImplementation(function (this: Element) {
    return tops.get(this) ?? 0;
  });
  vi.spyOn(Element.prototype, "scrollTop", "set").mockImplementation(function (this: Element, top: number) {
    tops.set(this, top);
  });
  // The thread's scroll height is its drawn space's.
  vi.spyOn(Element.prototype, "scrollHeight", "get").mockImplementation(function (this: Element) {
    return parseFloat((this.firstElementChild as HTMLElement | null)?.style.height ?? "0") || 0;
  });
  Element.prototype.scrollTo = function (this: Element, options?: ScrollToOptions | number) {
    if (typeof options === "object" && options.top !== undefined) this.scrollTop = options.top;
    // Browsers tell of a scroll on the next frame.
    setTimeout(() => this.dispatchEvent(new Event("scroll")), 0);
  } as Element["scrollTo"];
  // Each drawn row is as tall as one line of text.
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.dataset.index !== undefined ? 48 : 0;
  });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

/** Lets promises settle and timers run for the given time. */
const pass = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

interface Shown {
  ops: FakeOperations;
  props: ChatViewProps;
  rerender: (fields: Partial<ChatViewProps>) => void;
}

const infoOperations: InfoPanelOperations = {
  wholeArchive: async () => [],
  setChatPrefs: async () => undefined,
  setAutoDelete: async () => undefined,
  clearHistory: async () => undefined,
  block: async () => undefined,
  report: async () => undefined,
  safety: async () => ({ number: "1".repeat(60), verified: false, changed: false }),
};

function show(ops: FakeOperations, fields: Partial<ChatViewProps> = {}, slots: AttachmentSlots = {}): Shown {
  const props: ChatViewProps = {
    chat: testChat("a"),
    myId: ME,
    typingAt: 0,
    peerRead: 0,
    peerDelivered: 0,
    readAt: T0 + 3_600_000,
    request: null,
    onBack: vi.fn(),
    onChanged: vi.fn(),
    onForward: vi.fn(),
    ...fields,
  };
  const view = (given: ChatViewProps) => (
    <InfoPanelOperationsContext.Provider value={infoOperations}>
      <ChatOperationsContext.Provider value={ops}>
        <AttachmentSlotsContext.Provider value={slots}>
          <ChatView {...given} />
        </AttachmentSlotsContext.Provider>
      </ChatOperationsContext.Provider>
    </InfoPanelOperationsContext.Provider>
  );
  const { rerender } = render(view(props));
  return { ops, props, rerender: (more) => rerender(view({ ...props, ...more })) };
}

const composer = () => screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement;
const type = (text: string) => fireEvent.change(composer(), { target: { value: text } });
const pressEnter = () => fireEvent.keyDown(composer(), { key: "Enter" });
const message = (id: string) => document.getElementById(`m-${id}`);
const shownTexts = () => screen.queryAllByRole("article").map((article) => article.querySelector(".tw-msg-bubble")?.firstChild?.textContent);

describe("sending", () => {
  it("shows the text at once as sending, and the sent entry replaces it", async () => {
    const sent = deferred<MessageEntry>();
    const sendText = vi.fn<ChatOperations["sendText"]>(() => sent.promise);
    const { props } = show(fakeOperations([], { sendText }));
    await pass();
    type("  hello there ");
    pressEnter();
    expect(composer().value).toBe("");
    const [, text, files, , options] = sendText.mock.calls[0]!;
    expect([text, files, options.silent]).toEqual(["hello there", [], false]);
    expect(screen.getByLabelText("Sending")).toBeTruthy();
    await act(async () => sent.resolve({ ...testEntry("a", options.messageId!, Date.now()), from: ME, text: "hello there" }));
    expect(screen.queryByLabelText("Sending")).toBeNull();
    expect(props.onChanged).toHaveBeenCalled();
  });

  it("a failed send removes the message, gives the typed text back and says why", async () => {
    show(fakeOperations([], { sendText: async () => Promise.reject(new Error("socket hang up")) }));
    await pass();
    type("will fail");
    pressEnter();
    await pass();
    expect(screen.queryAllByRole("article")).toHaveLength(0);
    expect(composer().value).toBe("will fail");
    expect(screen.getByRole("alert").textContent).toBe("Not sent. Check your connection and try again.");
  });

  it("shows the engine's own refusal as it is", async () => {
    show(fakeOperations([], { sendText: async () => Promise.reject(new Error("Messages can be up to 4096 characters.")) }));
    await pass();
    type("x");
    pressEnter();
    await pass();
    expect(screen.getByRole("alert").textContent).toBe("Messages can be up to 4096 characters.");
  });

  it("sends nothing and keeps the text when the tray cannot give its files", async () => {
    const ops = fakeOperations();
    const sendText = vi.spyOn(ops, "sendText");
    show(ops, { readAt: T0 }, { tray: <div />, trayFiles: () => Promise.reject(new Error("re-encoding failed")) });
    await pass();
    type("with a photo");
    pressEnter();
    await pass();
    expect(sendText).not.toHaveBeenCalled();
    expect(composer().value).toBe("with a photo");
  });

  it("hands the GIF tab the reply it holds, and ends the reply when the GIF is sent", async () => {
    const quoted: unknown[] = [];
    const slots: AttachmentSlots = {
      gif: (close, reply) => (
        <button
          type="button"
          onClick={() => {
            quoted.push(reply.quoted);
            close();
            reply.sent();
          }}
        >
          Pick GIF
        </button>
      ),
    };
    show(fakeOperations([testEntry("a", "p1", T0)]), { readAt: T0 }, slots);
    await pass();
    fireEvent.contextMenu(message("p1")!);
    fireEvent.click(screen.getByRole("menuitem", { name: "Reply" }));
    fireEvent.click(screen.getByRole("button", { name: "Emoji" }));
    fireEvent.click(screen.getByRole("tab", { name: "GIF" }));
    fireEvent.click(screen.getByRole("button", { name: "Pick GIF" }));
    await pass();
    expect(quoted).toEqual([expect.objectContaining({ id: "p1" })]);
    expect(screen.queryByText(/Replying to/)).toBeNull();
  });

  it("sends without sound from the send button's menu", async () => {
    const ops = fakeOperations();
    const sendText = vi.spyOn(ops, "sendText");
    show(ops);
    await pass();
    type("quiet");
    fireEvent.contextMenu(screen.getByRole("button", { name: "Send" }));
    fireEvent.click(within(screen.getByRole("menu", { name: "Send options" })).getByRole("menuitem", { name: "Send without sound" }));
    await pass();
    expect(sendText.mock.calls[0]![4].silent).toBe(true);
  });
});

describe("the join queue", () => {
  it("keeps a text pending while the device joins, sends the queue in order with its ids, and drops one that fails otherwise", async () => {
    let inChat = false;
    let refuseLast = true;
    const sendText = vi.fn<ChatOperations["sendText"]>(async (chat, text, files, progress, options) => {
      if (!inChat) throw new NotInChatYet();
      if (text === "third" && refuseLast) throw new Error("offline");
      return fakeOperations().sendText(chat, text, files, progress, options);
    });
    const ops = fakeOperations([], { sendText, reconcile: async () => (inChat ? undefined : Promise.reject(new NotInChatYet())) });
    show(ops);
    await pass();
    expect(screen.getByText("Connecting this device to the chat… Your messages will send by themselves.")).toBeTruthy();
    for (const text of ["first", "second", "third"]) {
      type(text);
      pressEnter();
      await pass();
    }
    expect(screen.getAllByLabelText("Sending")).toHaveLength(3);
    const ids = sendText.mock.calls.map((call) => call[4].messageId);
    sendText.mockClear();

    inChat = true;
    await pass(4000);
    expect(sendText.mock.calls.map((call) => [call[1], call[4].messageId])).toEqual([
      ["first", ids[0]],
      ["second", ids[1]],
      ["third", ids[2]],
    ]);
    expect(screen.queryByText(/Connecting this device/)).toBeNull();
    expect(shownTexts()).toEqual(["first", "second"]);
    expect(screen.getByRole("alert").textContent).toBe("Not sent. Check your connection and try again.");
    refuseLast = false;
  });

  it("puts a text that meets NotInChatYet again back into the queue, still pending", async () => {
    const sendText = vi.fn<ChatOperations["sendText"]>(async () => Promise.reject(new NotInChatYet()));
    let refreshes = 0;
    const reconcile = async () => {
      refreshes += 1;
      if (refreshes === 1) throw new NotInChatYet();
    };
    show(fakeOperations([], { sendText, reconcile }));
    await pass();
    type("waiting");
    pressEnter();
    await pass(4000);
    expect(sendText).toHaveBeenCalledTimes(2);
    expect(screen.getByLabelText("Sending")).toBeTruthy();
    expect(screen.getByText(/Connecting this device/)).toBeTruthy();
  });

  it("keeps a waiting text across another chat's opening, shown again as sending", async () => {
    const ops = fakeOperations([], {
      sendText: async () => Promise.reject(new NotInChatYet()),
      reconcile: async () => Promise.reject(new NotInChatYet()),
    });
    const { rerender } = show(ops);
    await pass();
    type("still waiting");
    pressEnter();
    await pass();
    rerender({ chat: testChat("b") });
    await pass();
    expect(screen.queryByText("still waiting")).toBeNull();
    rerender({ chat: testChat("a") });
    await pass();
    expect(within(screen.getByRole("article")).getByLabelText("Sending")).toBeTruthy();
    expect(screen.getByText("still waiting")).toBeTruthy();
  });

  it("refreshes only every 15 seconds while nothing waits", async () => {
    const reconcile = vi.fn(async () => undefined);
    vi.setSystemTime(T0 + 5000);
    show(fakeOperations([], { reconcile }));
    await pass();
    expect(reconcile).toHaveBeenCalledTimes(1);
    await pass(8000);
    expect(reconcile).toHaveBeenCalledTimes(1);
    await pass(4000);
    expect(reconcile).toHaveBeenCalledTimes(2);
  });

  it("logs other refresh failures with the error's name and message", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    show(fakeOperations([], { reconcile: async () => Promise.reject(new TypeError("bad record")) }));
    await pass();
    expect(warn).toHaveBeenCalledWith("chat members could not be updated: TypeError: bad record");
  });
});

describe("debounces", () => {
  it("saves the draft 600 ms after the last change, and reads it back on opening", async () => {
    const writeDraft = vi.fn(async () => undefined);
    show(fakeOperations([], { writeDraft, readDraft: async () => "kept draft" }));
    await pass();
    expect(composer().value).toBe("kept draft");
    type("a");
    await pass(500);
    type("ab");
    await pass(500);
    expect(writeDraft).not.toHaveBeenCalled();
    await pass(100);
    expect(writeDraft.mock.calls).toEqual([["a", "ab"]]);
  });

  it("writes the cache 800 ms after the last change, once the archive page arrived", async () => {
    const page = deferred<MessageEntry[]>();
    const writeChatCache = vi.fn(async () => undefined);
    const ops = fakeOperations([], { writeChatCache, firstPage: () => page.promise });
    show(ops);
    await pass();
    act(() => ops.raise.message(testEntry("a", "live-1", T0)));
    await pass(2000);
    expect(writeChatCache).not.toHaveBeenCalled();
    await act(async () => page.resolve([testEntry("a", "old", T0 - 1000)]));
    await pass(700);
    act(() => ops.raise.message(testEntry("a", "live-2", T0 + 1)));
    await pass(700);
    expect(writeChatCache).not.toHaveBeenCalled();
    await pass(100);
    expect(writeChatCache).toHaveBeenCalledTimes(1);
    expect((writeChatCache.mock.calls[0] as unknown as [string, MessageEntry[]])[1].map((entry) => entry.messageId)).toEqual(["old", "live-1", "live-2"]);
  });
});

describe("opening another chat", () => {
  it("drops the old chat's late page and draft", async () => {
    const pages = { a: deferred<MessageEntry[]>(), b: deferred<MessageEntry[]>() };
    const drafts = { a: deferred<string>(), b: deferred<string>() };
    const ops = fakeOperations([], {
      firstPage: (chatId) => pages[chatId as "a" | "b"].promise,
      readDraft: (chatId) => drafts[chatId as "a" | "b"].promise,
    });
    const { rerender } = show(ops);
    await pass();
    rerender({ chat: testChat("b") });
    await act(async () => {
      pages.a.resolve([testEntry("a", "from-a", T0)]);
      drafts.a.resolve("draft of a");
    });
    expect(screen.queryAllByRole("article")).toHaveLength(0);
    expect(composer().value).toBe("");
    await act(async () => pages.b.resolve([testEntry("b", "from-b", T0)]));
    expect(message("from-b")).toBeTruthy();
    expect(message("from-a")).toBeNull();
  });

  it("shows the cache while the page loads, and says so when the page fails without it", async () => {
    const page = deferred<MessageEntry[]>();
    show(fakeOperations([], { cachedMessages: async () => [testEntry("a", "cached", T0)], firstPage: () => page.promise }));
    await pass();
    expect(message("cached")).toBeTruthy();
    await act(async () => page.reject(new Error("offline")));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("says the chat could not load when neither came", async () => {
    show(fakeOperations([], { firstPage: async () => Promise.reject(new Error("offline")) }));
    await pass();
    expect(screen.getByRole("alert").textContent).toBe("Could not load this chat.");
  });
});

describe("live events", () => {
  it("shows a message that arrives twice once, and a revoke takes its reactions and edits with it", async () => {
    const ops = fakeOperations([testEntry("a", "m1", T0), testEntry("a", "m2", T0 + 1000)]);
    show(ops);
    await pass();
    const again = testEntry("a", "m3", T0 + 2000, { text: "twice" });
    act(() => {
      ops.raise.message(again);
      ops.raise.message(again);
      ops.raise.message({ ...testEntry("a", "r1", T0 + 3000), text: "", op: { kind: "react", target: "m1", emoji: "👍", on: true } });
      ops.raise.message({ ...testEntry("a", "e1", T0 + 4000), text: "", op: { kind: "edit", target: "m1", text: "edited text" } });
    });
    expect(screen.getAllByText("twice")).toHaveLength(1);
    expect(screen.getByText("edited text")).toBeTruthy();
    expect(screen.getByRole("button", { name: "👍 1" })).toBeTruthy();
    const entries = vi.fn<ChatOperations["writeChatCache"]>(async () => undefined);
    ops.writeChatCache = entries;
    act(() => ops.raise.revoked({ chatId: "a", messageId: "m1" }));
    expect(message("m1")).toBeNull();
    expect(screen.queryByRole("button", { name: "👍 1" })).toBeNull();
    act(() => ops.raise.message(testEntry("a", "m1", T0)));
    expect(message("m1")!.textContent).toContain("text m1");
    act(() => ops.raise.cleared({ chatId: "a" }));
    expect(screen.queryAllByRole("article")).toHaveLength(0);
  });

  it("ends the typing dots after 5 seconds and lets an expired message leave within 15 seconds", async () => {
    const expiring = testEntry("a", "short", T0, { exp: Date.now() + 10_000 });
    const { rerender } = show(fakeOperations([expiring]));
    await pass();
    rerender({ typingAt: Date.now() });
    expect(screen.getByRole("status", { name: "@user_a is typing" })).toBeTruthy();
    expect(screen.getByText("typing…")).toBeTruthy();
    await pass(5000);
    expect(screen.queryByRole("status", { name: "@user_a is typing" })).toBeNull();
    expect(message("short")).toBeTruthy();
    await pass(15_000);
    expect(message("short")).toBeNull();
  });
});

describe("message actions", () => {
  const peerText = testEntry("a", "p1", T0, { text: "a line to quote here" });
  const ownText = { ...testEntry("a", "o1", T0 + 1000, { text: "mine" }), from: ME, deleteToken: "token" };

  it("opens by right click and from the keyboard, reacts from its header and replies with the selected part", async () => {
    const ops = fakeOperations([peerText, ownText]);
    const sendChange = vi.spyOn(ops, "sendChange");
    const sendText = vi.spyOn(ops, "sendText");
    show(ops);
    await pass();
    fireEvent.keyDown(message("p1")!, { key: "F10", shiftKey: true });
    const menu = screen.getByRole("menu", { name: "Message actions" });
    expect(within(menu).queryByRole("menuitem", { name: "Edit" })).toBeNull();
    expect(within(menu).queryByRole("menuitem", { name: "Delete for everyone" })).toBeNull();
    fireEvent.click(within(menu).getByRole("button", { name: "React 👍" }));
    await pass();
    expect(sendChange.mock.calls[0]!.slice(1)).toEqual([{ kind: "react", target: "p1", emoji: "👍", on: true }, true]);

    const walker = document.createTreeWalker(message("p1")!.querySelector(".tw-msg-bubble")!, NodeFilter.SHOW_TEXT);
    let text = walker.nextNode()!;
    while (!text.textContent!.includes("a line")) text = walker.nextNode()!;
    const range = document.createRange();
    range.setStart(text, 2);
    range.setEnd(text, 13);
    window.getSelection()!.removeAllRanges();
    window.getSelection()!.addRange(range);
    fireEvent.contextMenu(message("p1")!, { clientX: 50, clientY: 60 });
    fireEvent.click(screen.getByRole("menuitem", { name: "Reply with quote" }));
    expect(screen.getByText("Replying to @user_a")).toBeTruthy();
    expect(screen.getByText("“line to quo”")).toBeTruthy();
    type("answer");
    pressEnter();
    await pass();
    expect(sendText.mock.calls[0]![4].reply).toEqual({ id: "p1", from: PEER, text: "line to quo", part: true });
    expect(message(sendText.mock.calls[0]![4].messageId!)!.textContent).toContain("“line to quo”");
  });

  it("edits the newest own text with ArrowUp, and sends the edit", async () => {
    const ops = fakeOperations([peerText, ownText]);
    const sendChange = vi.spyOn(ops, "sendChange");
    show(ops);
    await pass();
    fireEvent.keyDown(composer(), { key: "ArrowUp" });
    expect(screen.getByText("Editing")).toBeTruthy();
    expect(composer().value).toBe("mine");
    type("mine, changed");
    pressEnter();
    await pass();
    expect(sendChange.mock.calls[0]!.slice(1)).toEqual([{ kind: "edit", target: "o1", text: "mine, changed" }, false]);
    expect(screen.getByText("mine, changed")).toBeTruthy();
    expect(screen.getByText(/^edited /)).toBeTruthy();
  });

  it("pins, forwards with the right author, copies and deletes", async () => {
    const deleteForMe = vi.fn(async () => undefined);
    const revoke = vi.fn(async () => undefined);
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    const { props } = show(fakeOperations([peerText, ownText], { deleteForMe, revoke, ownName: async () => "Me Myself" }));
    await pass();
    const act_ = (id: string, item: string) => {
      fireEvent.contextMenu(message(id)!);
      fireEvent.click(screen.getByRole("menuitem", { name: item }));
    };
    act_("p1", "Pin");
    await pass();
    expect(screen.getByRole("button", { name: /Pinned message/ }).textContent).toContain("a line to quote here");
    act_("p1", "Forward");
    act_("o1", "Forward");
    await pass();
    expect(vi.mocked(props.onForward).mock.calls.map(([entry, name]) => [entry.messageId, name])).toEqual([
      ["p1", "@user_a"],
      ["o1", "Me Myself"],
    ]);
    act_("p1", "Copy text");
    await pass();
    expect(writeText).toHaveBeenCalledWith("a line to quote here");
    act_("p1", "Delete for me");
    await pass();
    expect(deleteForMe).toHaveBeenCalledWith("a", ["p1"]);
    act_("o1", "Delete for everyone");
    fireEvent.click(within(screen.getByRole("dialog", { name: "Delete for everyone?" })).getByRole("button", { name: "Delete" }));
    await pass();
    expect(revoke).toHaveBeenCalledWith(expect.objectContaining({ messageId: "o1" }));
  });

  it("says so when an action fails", async () => {
    show(fakeOperations([peerText], { deleteForMe: async () => Promise.reject(new Error("offline")) }));
    await pass();
    fireEvent.contextMenu(message("p1")!);
    fireEvent.click(screen.getByRole("menuitem", { name: "Delete for me" }));
    await pass();
    expect(screen.getByRole("alert").textContent).toBe("That didn’t work. Check your connection and try again.");
  });
});

describe("Escape", () => {
  it("ends the reply, then closes search, then the info panel, then leaves", async () => {
    const { props } = show(fakeOperations([testEntry("a", "p1", T0)]));
    await pass();
    fireEvent.click(screen.getByRole("button", { name: "Chat info" }));
    fireEvent.click(screen.getByRole("button", { name: "Search in chat" }));
    fireEvent.contextMenu(message("p1")!);
    fireEvent.click(screen.getByRole("menuitem", { name: "Reply" }));
    const escape = () => fireEvent.keyDown(document.body, { key: "Escape" });
    escape();
    expect(screen.queryByText(/Replying to/)).toBeNull();
    expect(screen.getByRole("searchbox")).toBeTruthy();
    escape();
    expect(screen.queryByRole("searchbox")).toBeNull();
    expect(screen.getByRole("complementary", { name: "Chat info" })).toBeTruthy();
    escape();
    expect(screen.queryByRole("complementary", { name: "Chat info" })).toBeNull();
    expect(props.onBack).not.toHaveBeenCalled();
    escape();
    expect(props.onBack).toHaveBeenCalledTimes(1);
  });
});

describe("quick replies", () => {
  const replies = [
    { shortcut: "Test", text: "A test reply" },
    { shortcut: "team", text: "The team" },
    { shortcut: "été", text: "Summer" },
    { shortcut: "a_b-c", text: "Dashes" },
    ...Array.from({ length: 9 }, (_, n) => ({ shortcut: `n${n}`, text: `Number ${n}` })),
  ];
  const offered = () => screen.queryAllByRole("listitem").map((item) => item.querySelector("strong")!.textContent);

  it.each([
    ["/", ["/Test", "/team", "/été", "/a_b-c", "/n0", "/n1", "/n2", "/n3"]],
    ["/Te", ["/Test", "/team"]],
    ["/te st", []],
    ["te", []],
    ["/é", ["/été"]],
    ["/a_b-c", ["/a_b-c"]],
    ["/n", ["/n0", "/n1", "/n2", "/n3", "/n4", "/n5", "/n6", "/n7"]],
  ])("%j offers %o", async (text, shortcuts) => {
    show(fakeOperations([], { quickReplies: async () => replies }));
    await pass();
    type(text);
    expect(offered()).toEqual(shortcuts);
  });

  it("puts the picked reply in the composer, and offers none in a persona chat", async () => {
    const { rerender } = show(fakeOperations([], { quickReplies: async () => replies }));
    await pass();
    type("/tea");
    fireEvent.click(screen.getByRole("button", { name: /\/team/ }));
    expect(composer().value).toBe("The team");
    rerender({ chat: testChat("p", { as: "persona-1", me: "persona-1" }), myId: "persona-1" });
    await pass();
    type("/");
    expect(offered()).toEqual([]);
  });
});

describe("an incoming request", () => {
  const request: MessageRequest = { id: "req-1", userId: PEER, direction: "incoming" };

  it("shows raw texts in a blurred thread without menu or composer, and the peer's facts", async () => {
    const ops = fakeOperations([testEntry("a", "p1", T0, { text: "visit **https://example.com** now" })], {
      peerFacts: async () => ({ memberSince: "2024-03", usernameChangedRecently: true }),
    });
    show(ops, { request });
    await pass();
    expect(message("p1")!.textContent).toContain("visit **https://example.com** now");
    expect(message("p1")!.querySelector("a, button")).toBeNull();
    expect(document.querySelector(".tw-chat-thread-blurred")).toBeTruthy();
    fireEvent.contextMenu(message("p1")!);
    expect(screen.queryByRole("menu")).toBeNull();
    expect(screen.queryByRole("textbox", { name: "Message" })).toBeNull();
    expect(screen.getByText("@user_a wants to message you.")).toBeTruthy();
    expect(screen.getByText("@user_a · on Velmor since March 2024 · changed username recently")).toBeTruthy();
  });

  it("accepts and unarchives, or declines and leaves", async () => {
    const accept = vi.fn(async () => undefined);
    const decline = vi.fn(async () => undefined);
    const setChatPrefs = vi.fn(async () => undefined);
    const chat: Chat = testChat("a", { archived: true, pinned: true });
    const first = show(fakeOperations([], { accept, decline, setChatPrefs }), { request, chat });
    await pass();
    fireEvent.click(screen.getByRole("button", { name: "Accept" }));
    await pass();
    expect(accept).toHaveBeenCalledWith("req-1");
    expect(setChatPrefs).toHaveBeenCalledWith("a", { pinned: true, archived: false, mutedUntil: null });
    expect(first.props.onChanged).toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Decline" }));
    await pass();
    expect(decline).toHaveBeenCalledWith("req-1", "a");
    expect(first.props.onBack).toHaveBeenCalled();
  });
});

describe("the thread", () => {
  it("draws only what can be seen of a long chat, and a quote reaches a message that is not drawn", async () => {
    const many = Array.from({ length: 2000 }, (_, n) => testEntry("a", `n${n}`, T0 - (2000 - n) * 1000));
    const replying = testEntry("a", "late", T0, { text: "see above", reply: { id: "n0", from: PEER, text: "text n0" } });
    show(fakeOperations([...many, replying]));
    await pass(100);
    expect(screen.getAllByRole("article").length).toBeLessThan(60);
    expect(message("n0")).toBeNull();
    fireEvent.click(within(message("late")!).getByRole("button", { name: /text n0/ }));
    await pass(100);
    expect(message("n0")).toBeTruthy();
    expect(message("late")).toBeNull();
  });

  it("marks a message from the peer read, asking for a receipt, and shows own states", async () => {
    const markRead = vi.fn(async () => undefined);
    const own = { ...testEntry("a", "o1", T0), from: ME };
    const own2 = { ...testEntry("a", "o2", T0 + 2000), from: ME };
    show(fakeOperations([own, own2, testEntry("a", "p1", T0 + 5000)], { markRead }), { peerRead: T0, peerDelivered: T0 + 2000 });
    await pass();
    expect(markRead).toHaveBeenCalledWith(expect.objectContaining({ id: "a" }), T0 + 5000, true);
    expect(within(message("o1")!).getByLabelText("Read")).toBeTruthy();
    expect(within(message("o2")!).getByLabelText("Delivered")).toBeTruthy();
  });
});

describe("the safety number", () => {
  it("is computed after the thread's first page, marks the header, and is left out of persona chats", async () => {
    const page = deferred<MessageEntry[]>();
    const safety = vi.fn(async () => ({ number: "2".repeat(60), verified: false, changed: false }));
    const { rerender } = show(fakeOperations([], { safety, firstPage: () => page.promise }));
    await pass(100);
    expect(safety).not.toHaveBeenCalled();
    await act(async () => page.resolve([testEntry("a", "p1", T0)]));
    await pass();
    expect(safety).toHaveBeenCalledWith(ME, PEER);
    expect(screen.getByRole("img", { name: "Encryption verified" })).toBeTruthy();
    rerender({ chat: testChat("p", { as: "persona-1", me: "persona-1" }), myId: "persona-1" });
    await pass(100);
    expect(safety).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("img", { name: "Encryption verified" })).toBeNull();
  });
});

describe("the notes and signals around the thread", () => {
  it("asks before the page is left while a send runs, and sends typing for non-blank text outside persona chats", async () => {
    const sent = deferred<MessageEntry>();
    const typing = vi.fn(async () => undefined);
    const { rerender } = show(fakeOperations([], { typing, sendText: () => sent.promise }));
    await pass();
    type("   ");
    type("hi");
    expect(typing.mock.calls).toEqual([["a", ME]]);
    pressEnter();
    const leaving = new Event("beforeunload", { cancelable: true });
    window.dispatchEvent(leaving);
    expect(leaving.defaultPrevented).toBe(true);
    await act(async () => sent.reject(new Error("offline")));
    const after = new Event("beforeunload", { cancelable: true });
    window.dispatchEvent(after);
    expect(after.defaultPrevented).toBe(false);
    rerender({ chat: testChat("p", { as: "persona-1", me: "persona-1" }), myId: "persona-1" });
    await pass();
    type("hello");
    expect(typing).toHaveBeenCalledTimes(1);
  });

  it("reminds the user of their alias in a persona chat and shows a staff peer's note", async () => {
    const { rerender } = show(fakeOperations());
    await pass();
    expect(screen.queryByText("Official Velmor account")).toBeNull();
    rerender({ chat: testChat("s", { peer: { id: "staff-1", username: "velmor_team", badges: { staff: true } } }) });
    await pass();
    expect(screen.getByText("Official Velmor account")).toBeTruthy();
    rerender({ chat: testChat("p", { as: "persona-1", me: "persona-1" }), myId: "persona-1" });
    await pass();
    expect(screen.getByText("You’re anonymous here")).toBeTruthy();
    expect(screen.getByText(/@user_p sees you as “.*”, never your name or username\./)).toBeTruthy();
    expect(screen.queryByText("Official Velmor account")).toBeNull();
  });
});

describe("custom emoji", () => {
  it("offers the custom reaction only with packs, and reacts with a picked code and its reference", async () => {
    const ref = { c: "cat_wave", p: "11111111-1111-4111-8111-111111111111", i: "22222222-2222-4222-8222-222222222222" };
    show(fakeOperations([testEntry("a", "p1", T0)]));
    await pass();
    fireEvent.contextMenu(message("p1")!);
    expect(screen.queryByRole("button", { name: "React with a custom emoji" })).toBeNull();
    cleanup();
    const ops = fakeOperations([testEntry("b", "p2", T0)], {
      offeredEmoji: async () => ({ groups: [{ id: "pack", label: "Cats", icon: "🐱", items: [{ value: ":cat_wave:", label: ":cat_wave:", node: "🐱" }] }], refs: new Map([[":cat_wave:", ref]]) }),
    });
    const sendChange = vi.spyOn(ops, "sendChange");
    show(ops, { chat: testChat("b") });
    await pass();
    fireEvent.contextMenu(message("p2")!);
    fireEvent.click(screen.getByRole("button", { name: "React with a custom emoji" }));
    const picker = screen.getByRole("dialog", { name: "Emoji" });
    fireEvent.click(within(picker).getByRole("tab", { name: /Cats/ }));
    fireEvent.click(within(picker).getByRole("button", { name: ":cat_wave:" }));
    await pass();
    expect(sendChange.mock.calls[0]!.slice(1)).toEqual([{ kind: "react", target: "p2", emoji: ":cat_wave:", on: true, ref }, true]);
  });
});

describe("scrolling", () => {
  it("opens at the unread line, counts new messages while away from the bottom, and jumps to the latest", async () => {
    const many = Array.from({ length: 300 }, (_, n) => testEntry("a", `n${n}`, T0 - (300 - n) * 1000));
    const ops = fakeOperations(many);
    show(ops, { readAt: T0 - 151 * 1000 });
    await pass(100);
    expect(document.getElementById("unread-line")).toBeTruthy();
    expect(message("n150")).toBeTruthy();
    expect(message("n299")).toBeNull();
    act(() => ops.raise.message(testEntry("a", "late-1", T0 + 1)));
    await pass(100);
    const jump = screen.getByRole("button", { name: "1 new messages, go to the latest" });
    fireEvent.click(jump);
    await pass(100);
    expect(message("late-1")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /go to the latest/ })).toBeNull();
  });
});

describe("the chat column", () => {
  it("never lets a dragged file through, and opens a message's menu after a 500 ms touch press that does not move", async () => {
    show(fakeOperations([testEntry("a", "p1", T0)]));
    await pass();
    const column = screen.getByRole("region", { name: "@user_a" });
    for (const kind of ["dragOver", "drop"] as const) expect(fireEvent[kind](column)).toBe(false);
    // jsdom has no pointer events: one that carries its pointer type.
    class TouchPointerEvent extends MouseEvent {
      readonly pointerType: string;
      constructor(type: string, init: PointerEventInit = {}) {
        super(type, init);
        this.pointerType = init.pointerType ?? "";
      }
    }
    vi.stubGlobal("PointerEvent", TouchPointerEvent);
    const touch = { pointerType: "touch", clientX: 40, clientY: 40 };
    fireEvent.pointerDown(message("p1")!, touch);
    fireEvent.pointerMove(message("p1")!, touch);
    await pass(600);
    expect(screen.queryByRole("menu")).toBeNull();
    fireEvent.pointerDown(message("p1")!, touch);
    await pass(499);
    expect(screen.queryByRole("menu")).toBeNull();
    await pass(1);
    expect(screen.getByRole("menu", { name: "Message actions" })).toBeTruthy();
  });
});
