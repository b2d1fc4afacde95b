import { describe, expect, it } from "vitest";
import { setLanguage } from "../i18n";
import type { EmojiRef, MessageEntry } from "../message";
import { autoDeleteTimer } from "./auto-delete-timer";
import { escapeAction } from "./escape-order";
import { refreshDue } from "./membership";
import { emojiRefsFor, lastEditable, ownStatus, quoteLine, reactionPick, reactionToggle, replyOf } from "./message-facts";
import { firstUnreadId, threadRows } from "./thread-rows";

const ME = "me";
const PEER = "peer";
const DAY = new Date(2026, 5, 10, 12, 0).getTime();
const MINUTE = 60_000;

const entry = (id: string, from: string, at: number, fields: Partial<MessageEntry> = {}): MessageEntry => ({
  messageId: id,
  chatId: "chat",
  from,
  at,
  text: `text ${id}`,
  ...fields,
});

describe("the header's auto-delete timer", () => {
  it.each([
    ["en", 0, null],
    ["en", 7200, "2 h"],
    ["en", 5400, "2 h"],
    ["en", 86400, "1 day"],
    ["en", 172800, "2 days"],
    ["en", 604800, "1 week"],
    ["en", 2592000, "1 month"],
    ["en", 864000, "10 days"],
    ["ar", 7200, "2 س"],
    ["ar", 86400, "يوم واحد"],
    ["ar", 172800, "يومان"],
    ["ar", 259200, "3 أيام"],
  ] as const)("%s: %i seconds show %s", (language, seconds, shown) => {
    setLanguage(language);
    try {
      expect(autoDeleteTimer(seconds)).toBe(shown);
    } finally {
      setLanguage("en");
    }
  });
});

describe("grouping, tails and the unread line", () => {
  const rowsOf = (messages: MessageEntry[], readMark = Infinity) =>
    threadRows(messages, firstUnreadId(messages, ME, readMark)).map((row) =>
      row.kind === "day" ? "day" : `${row.entry.messageId}${row.grouped ? " grouped" : ""}${row.tail ? " tail" : ""}${row.firstUnread ? " unread" : ""}`,
    );

  it.each([
    ["one sender within five minutes is one group", [entry("a", PEER, DAY), entry("b", PEER, DAY + 4 * MINUTE)], ["day", "a", "b grouped tail"]],
    ["five minutes apart starts a new group", [entry("a", PEER, DAY), entry("b", PEER, DAY + 5 * MINUTE)], ["day", "a tail", "b tail"]],
    ["another sender starts a new group", [entry("a", PEER, DAY), entry("b", ME, DAY + MINUTE)], ["day", "a tail", "b tail"]],
    [
      "a new day brings a separator and a new group",
      [entry("a", PEER, new Date(2026, 5, 10, 23, 58).getTime()), entry("b", PEER, new Date(2026, 5, 11, 0, 1).getTime())],
      ["day", "a tail", "day", "b tail"],
    ],
  ])("%s", (_, messages, rows) => {
    expect(rowsOf(messages)).toEqual(rows);
  });

  it("breaks the group at the first unread message, which carries the line; own messages are never unread", () => {
    const messages = [entry("a", PEER, DAY), entry("b", ME, DAY + MINUTE), entry("c", PEER, DAY + 2 * MINUTE), entry("d", PEER, DAY + 3 * MINUTE)];
    expect(rowsOf(messages, DAY + 30_000)).toEqual(["day", "a tail", "b tail", "c unread", "d grouped tail"]);
    expect(rowsOf([entry("a", PEER, DAY), entry("b", PEER, DAY + MINUTE)], DAY)).toEqual(["day", "a tail", "b tail unread"]);
    expect(firstUnreadId([entry("a", ME, DAY + MINUTE)], ME, DAY)).toBeNull();
  });
});

describe("an own message's state", () => {
  it.each([
    [{ pending: true as const }, 0, 0, "sending"],
    [{ pending: true as const }, DAY + 1, DAY + 1, "sending"],
    [{}, 0, 0, "sent"],
    [{}, 0, DAY, "delivered"],
    [{}, DAY, DAY, "read"],
    [{}, DAY - 1, DAY + 5, "delivered"],
  ])("%o with read %i, delivered %i: %s", (fields, read, delivered, status) => {
    expect(ownStatus(entry("a", ME, DAY, fields), read, delivered)).toBe(status);
  });
});

describe("the quote line", () => {
  const quoted = entry("q", PEER, DAY, { text: "Meet at **noon** by the river" });
  it.each([
    ["a part still in the message", { id: "q", from: PEER, text: "noon by", part: true as const }, quoted, "“noon by”"],
    ["a part no longer in it falls back to the text", { id: "q", from: PEER, text: "at dawn", part: true as const }, quoted, "Meet at noon by the river"],
    ["a quote without part", { id: "q", from: PEER, text: "Meet" }, quoted, "Meet at noon by the river"],
    ["a file-only message", { id: "q", from: PEER, text: "File" }, entry("q", PEER, DAY, { text: "" }), "File"],
  ])("%s", (_, reply, found, text) => {
    expect(quoteLine(reply, found, "File")).toEqual({ found: true, text });
  });

  it("says nothing of a message that is gone", () => {
    expect(quoteLine({ id: "gone", from: PEER, text: "x" }, undefined, "File")).toEqual({ found: false });
  });

  it("builds the reply: the part cut to 1024, else the text cut to 200, else File", () => {
    const long = entry("q", PEER, DAY, { text: "x".repeat(3000) });
    expect(replyOf(long, "y".repeat(2000), "File")).toEqual({ id: "q", from: PEER, text: "y".repeat(1024), part: true });
    expect(replyOf(long, null, "File").text).toHaveLength(200);
    const fileOnly = entry("f", PEER, DAY, { text: "", files: [{ fileId: "x", key: "k", kind: "application/pdf", name: "a.pdf", size: 3 }] });
    expect(replyOf(fileOnly, null, "File")).toEqual({ id: "f", from: PEER, text: "File" });
  });
});

describe("reaction picks and toggles", () => {
  const ref: EmojiRef = { c: "cat_wave", p: "11111111-1111-4111-8111-111111111111", i: "22222222-2222-4222-8222-222222222222" };
  const offered = new Map([[":cat_wave:", ref]]);
  it.each([
    ["👍", { emoji: "👍" }],
    ["❤️", { emoji: "❤️" }],
    [":cat_wave:", { emoji: ":cat_wave:", ref }],
    [":dog:", null],
    ["🦄", null],
    ["❤", null],
    ["", null],
  ])("%j gives %o", (pick, result) => {
    expect(reactionPick(pick, offered)).toEqual(result);
  });

  it("adds the user's reaction loudly on another's message and removes it quietly on their own", () => {
    const theirs = entry("a", PEER, DAY, { reactions: { "👍": [PEER] } });
    expect(reactionToggle(theirs, ME, "👍")).toEqual({ change: { kind: "react", target: "a", emoji: "👍", on: true }, loud: true });
    const mine = entry("b", ME, DAY, { reactions: { ":cat_wave:": [ME] }, reactionRefs: { ":cat_wave:": ref } });
    expect(reactionToggle(mine, ME, ":cat_wave:")).toEqual({ change: { kind: "react", target: "b", emoji: ":cat_wave:", on: false, ref }, loud: false });
  });

  it("references each offered code of a text once, in order of use", () => {
    const other = { ...ref, c: "dog" };
    const refs = new Map([[":cat_wave:", ref], [":dog:", other]]);
    expect(emojiRefsFor(":dog: and :cat_wave: :dog: :owl:", refs)).toEqual([other, ref]);
  });
});

describe("ArrowUp's message", () => {
  const file = { fileId: "f", key: "k", kind: "image/png" as const, name: "a.png", size: 1 };
  it.each([
    ["the newest own text", [entry("a", ME, 1), entry("b", ME, 2)], "b"],
    ["skips own messages with files", [entry("a", ME, 1), entry("b", ME, 2, { files: [file] })], "a"],
    ["skips a file message that has text too", [entry("a", ME, 1), entry("b", ME, 2, { text: "caption", files: [file] })], "a"],
    ["skips the peer's and unsent messages", [entry("a", ME, 1), entry("b", PEER, 2), entry("c", ME, 3, { pending: true })], "a"],
    ["none without own text", [entry("a", PEER, 1), entry("b", ME, 2, { text: "", files: [file] })], undefined],
  ])("%s", (_, messages, id) => {
    expect(lastEditable(messages, ME)?.messageId).toBe(id);
  });
});

describe("the Escape order", () => {
  const none = { replying: false, editing: false, searchOpen: false, infoOpen: false };
  it.each([
    [{ ...none, replying: true, searchOpen: true, infoOpen: true }, "end-reply"],
    [{ ...none, editing: true, infoOpen: true }, "end-reply"],
    [{ ...none, searchOpen: true, infoOpen: true }, "close-search"],
    [{ ...none, infoOpen: true }, "close-info"],
    [none, "leave"],
  ] as const)("%o: %s", (state, action) => {
    expect(escapeAction(state)).toBe(action);
  });
});

describe("the membership tick", () => {
  it.each([
    [true, false, 30_000, true],
    [true, false, 33_999, true],
    [true, false, 34_000, false],
    [true, true, 34_000, true],
    [false, true, 30_000, false],
  ])("visible %s, waiting %s, at %i: %s", (visible, waiting, now, due) => {
    expect(refreshDue(visible, waiting, now)).toBe(due);
  });
});
