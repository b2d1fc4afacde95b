import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { OfficialChannel } from "./OfficialChannel";
import { fetchOfficial, markOfficialRead, NO_OFFICIAL, OfficialFeed, officialOf, setOfficialMuted, type OfficialChannelState } from "./official";

const service = vi.hoisted(() => ({ requests: [] as unknown[][] }));
vi.mock("../api/client", () => {
  const answer = (data: unknown, status = 200) => Promise.resolve({ data, response: new Response(null, { status }) });
  return {
    apiClient: () => ({
      GET: (...args: unknown[]) => (service.requests.push(["GET", ...args]), answer({ messages: [{ id: "m1", body: "hi", createdAt: "2026-03-02T09:00:00Z" }], unread: 1 })),
      PUT: (...args: unknown[]) => (service.requests.push(["PUT", ...args]), answer(undefined, 204)),
    }),
  };
});

const message = (id: string, createdAt: string, body = `news ${id}`) => ({ id, body, createdAt });
const channelOf = (ids: string[], fields: Partial<{ muted: boolean; unread: number }> = {}) =>
  officialOf({ messages: ids.map((id) => message(id, "2026-03-02T09:00:00Z")), muted: false, unread: 0, ...fields });

describe("the channel record", () => {
  it("takes defaults for missing fields and drops messages without an id or a readable time", () => {
    expect(officialOf({})).toEqual(NO_OFFICIAL);
    expect(officialOf("junk")).toEqual(NO_OFFICIAL);
    expect(
      officialOf({
        messages: [message("m2", "2026-03-02T09:00:00Z"), { id: "", body: "x", createdAt: "2026-03-02T09:00:00Z" }, message("m1", "not a date"), { id: "m0", createdAt: "2026-03-01T09:00:00Z" }],
        muted: "yes",
        unread: -3,
      }),
    ).toEqual({
      messages: [
        { id: "m2", body: "news m2", at: Date.UTC(2026, 2, 2, 9) },
        { id: "m0", body: "", at: Date.UTC(2026, 2, 1, 9) },
      ],
      muted: false,
      unread: 0,
    });
  });
});

describe("the channel's requests", () => {
  it("GET /v1/official with its defaults, and PUT /v1/official/prefs with {muted} or {read: true}", async () => {
    service.requests.length = 0;
    expect(await fetchOfficial()).toEqual({ messages: [{ id: "m1", body: "hi", at: Date.UTC(2026, 2, 2, 9) }], muted: false, unread: 1 });
    await setOfficialMuted(true);
    await setOfficialMuted(false);
    await markOfficialRead();
    expect(service.requests).toEqual([
      ["GET", "/v1/official"],
      ["PUT", "/v1/official/prefs", { body: { muted: true } }],
      ["PUT", "/v1/official/prefs", { body: { muted: false } }],
      ["PUT", "/v1/official/prefs", { body: { read: true } }],
    ]);
  });
});

describe("OfficialFeed", () => {
  function feed(...answers: (OfficialChannelState | Error)[]) {
    const fetch = vi.fn(async () => {
      const answer = answers.shift()!;
      if (answer instanceof Error) throw answer;
      return answer;
    });
    return new OfficialFeed(fetch);
  }
  const hidden = () => false;

  it("raises no notice on the page's first fetch, however many are unread; the next new message raises one", async () => {
    const official = feed(channelOf(["m2", "m1"], { unread: 2 }), channelOf(["m2", "m1"]), channelOf(["m4", "m3", "m2"]));
    expect((await official.refresh(hidden))?.notice).toBeNull();
    expect((await official.refresh(hidden))?.notice).toBeNull();
    expect((await official.refresh(hidden))?.notice).toEqual({ id: "m4", chatId: "official", title: "Velmor", text: "news m4" });
  });

  it.each([
    ["muted", channelOf(["m2", "m1"], { muted: true }), hidden],
    ["open in a visible window", channelOf(["m2", "m1"]), () => true],
  ])("raises none while %s, and the message counts as seen", async (_case, next, shownNow) => {
    const official = feed(channelOf(["m1"]), next, channelOf(["m2", "m1"]));
    await official.refresh(hidden);
    expect((await official.refresh(shownNow))?.notice).toBeNull();
    expect((await official.refresh(hidden))?.notice).toBeNull();
  });

  it("a failed fetch answers null and forgets nothing", async () => {
    const official = feed(channelOf(["m1"]), new Error("offline"), channelOf(["m2", "m1"]));
    await official.refresh(hidden);
    expect(await official.refresh(hidden)).toBeNull();
    expect((await official.refresh(hidden))?.notice?.id).toBe("m2");
  });

  it("quotes the first 120 characters of the plain text", async () => {
    const long = `**Big** ${"word ".repeat(40)}`;
    const official = feed(channelOf([]), officialOf({ messages: [message("m1", "2026-03-02T09:00:00Z", long)] }));
    await official.refresh(hidden);
    const text = (await official.refresh(hidden))!.notice!.text;
    expect(text).toHaveLength(120);
    expect(text.startsWith("Big word")).toBe(true);
  });

  it("overlapping refreshes run one after the other, so a message notifies once", async () => {
    const official = feed(channelOf(["m1"]), channelOf(["m2", "m1"]), channelOf(["m2", "m1"]));
    await official.refresh(hidden);
    const notices = await Promise.all([official.refresh(hidden), official.refresh(hidden)]);
    expect(notices.map((refresh) => refresh?.notice?.id ?? null)).toEqual(["m2", null]);
  });
});

describe("OfficialChannel", () => {
  afterEach(() => vi.unstubAllGlobals());
  const now = Date.UTC(2026, 2, 2, 12);

  function show(channel: OfficialChannelState) {
    const prefs = { setMuted: vi.fn(async () => undefined), markRead: vi.fn(async () => undefined) };
    const onBack = vi.fn();
    const onRefresh = vi.fn();
    const view = render(<OfficialChannel channel={channel} onBack={onBack} onRefresh={onRefresh} now={now} prefs={prefs} />);
    const reshow = (next: OfficialChannelState) => view.rerender(<OfficialChannel channel={next} onBack={onBack} onRefresh={onRefresh} now={now} prefs={prefs} />);
    return { prefs, onBack, onRefresh, reshow };
  }

  it("says so when empty, with the header and the footer", () => {
    show(NO_OFFICIAL);
    expect(screen.getByRole("log", { name: "Official messages" }).textContent).toBe("No official messages yet.");
    expect(screen.getByRole("img", { name: "Official" })).toBeTruthy();
    expect(screen.getByText("Only Velmor can send messages here.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Back to chats" })).toBeTruthy();
  });

  it("shows the messages oldest first, a date line before each new day, each with its element id", () => {
    show(
      officialOf({
        messages: [
          message("m3", "2026-03-02T10:00:00Z", "third"),
          message("m2", "2026-02-27T15:00:00Z", "second"),
          message("m1", "2026-02-27T09:00:00Z", "first **bold**"),
        ],
      }),
    );
    const thread = screen.getByRole("log");
    const order = [...thread.querySelectorAll(".tw-date, .tw-msg")].map((node) => (node.className === "tw-date" ? `date` : node.id));
    expect(order).toEqual(["date", "official-m1", "official-m2", "date", "official-m3"]);
    expect(thread.querySelector("#official-m1 strong")?.textContent).toBe("bold");
    expect(screen.getAllByRole("separator").at(-1)!.textContent).toBe("Today");
  });

  it("marks the channel read when shown with unread messages, and again when a message arrives", async () => {
    const { prefs, onRefresh, reshow } = show(channelOf(["m1"], { unread: 1 }));
    await act(async () => undefined);
    expect(prefs.markRead).toHaveBeenCalledTimes(1);
    expect(onRefresh).toHaveBeenCalledTimes(1);
    reshow(channelOf(["m1"], { unread: 0 }));
    reshow(channelOf(["m2", "m1"], { unread: 1 }));
    await act(async () => undefined);
    expect(prefs.markRead).toHaveBeenCalledTimes(2);
  });

  it("does not mark it read when nothing is unread", async () => {
    const { prefs } = show(channelOf(["m1"]));
    await act(async () => undefined);
    expect(prefs.markRead).not.toHaveBeenCalled();
  });

  it.each([
    [false, "Mute", true],
    [true, "Unmute", false],
  ])("muted %s: %s sends muted %s and refreshes", async (muted, label, sent) => {
    const { prefs, onRefresh } = show(channelOf(["m1"], { muted }));
    fireEvent.click(screen.getByRole("button", { name: label }));
    await act(async () => undefined);
    expect(prefs.setMuted).toHaveBeenCalledWith(sent);
    expect(onRefresh).toHaveBeenCalled();
  });

  it("Escape goes back, but not while the link dialog is open or when the key was handled", () => {
    const { onBack } = show(officialOf({ messages: [message("m1", "2026-03-02T09:00:00Z", "see https://example.org/x")] }));
    fireEvent.click(screen.getByRole("button", { name: /example\.org/ }));
    expect(screen.getByRole("dialog", { name: "Open this link?" })).toBeTruthy();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(onBack).not.toHaveBeenCalled();
    const handled = new KeyboardEvent("keydown", { key: "Escape", cancelable: true });
    handled.preventDefault();
    document.dispatchEvent(handled);
    expect(onBack).not.toHaveBeenCalled();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onBack).toHaveBeenCalledTimes(1);
  });
});
