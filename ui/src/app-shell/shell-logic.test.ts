import { describe, expect, test } from "vitest";
import { laterFragment, startFragment, submittedUsername } from "./fragments";
import { orderedChats } from "./list-order";
import { noticeText, noticeTitle } from "./notice-decision";
import { homeScreen } from "./start-states";
import { ME, PERSONA, testChat, testEntry } from "./testing";
import { badgeTitle, badgeTotal, SINCE_UNKNOWN, unreadCount, type UnreadState } from "./unread";

const CHAT_ID = "0f0e0d0c-0b0a-4909-8807-060504030201";
const FUTURE = new Date(Date.now() + 86_400_000).toISOString();
const PAST = new Date(Date.now() - 86_400_000).toISOString();
const isOwn = (id: string) => id === ME || id === PERSONA;

describe("fragments", () => {
  test.each([
    ["#with=alice", { kind: "with", username: "alice" }],
    ["#with=Bob_99", { kind: "with", username: "Bob_99" }],
    [`#with=${"a".repeat(32)}`, { kind: "with", username: "a".repeat(32) }],
    [`#chat=${CHAT_ID}`, { kind: "chat", chatId: CHAT_ID }],
    ["#chat=official", { kind: "chat", chatId: "official" }],
    ["#with=ab", null],
    ["#with=a-b-c", null],
    [`#with=${"a".repeat(33)}`, null],
    ["#with=alice&x=1", null],
    ["#chat=OFFICIAL", null],
    ["#chat=0F0E0D0C-0B0A-4909-8807-060504030201", null],
    ["#chat=../settings", null],
    ["", null],
  ])("start %j", (hash, expected) => {
    expect(startFragment(hash)).toEqual(expected);
  });

  test("a later change acts only for #with=", () => {
    expect(laterFragment("#with=alice")).toEqual({ kind: "with", username: "alice" });
    expect(laterFragment("#chat=official")).toBeNull();
    expect(laterFragment("#with=x")).toBeNull();
  });

  test.each([
    ["  @alice ", "alice"],
    ["alice", "alice"],
    ["@@alice", null],
    ["al", null],
    ["al ice", null],
    ["@", null],
  ])("submitted %j", (text, expected) => {
    expect(submittedUsername(text)).toBe(expected);
  });
});

describe("start states", () => {
  test.each([
    [["locked", "ready", "ok", true], "unlock"],
    [["error", "loading", "checking", false], "error"],
    [["lost", "loading", "checking", false], "lost"],
    [["loading", "loading", "checking", false], "loading"],
    [["ready", "loading", "checking", true], "loading"],
    [["ready", "failed", "checking", true], "failed"],
    [["ready", "ready", "needed", true], "name"],
    [["ready", "ready", "ok", true], "shell"],
    [["ready", "ready", "ok", false], "loading"],
  ] as const)("%j → %s", ([account, device, name, meKnown], screen) => {
    expect(homeScreen(account, device, name, meKnown)).toBe(screen);
  });
});

describe("list order", () => {
  test("Saved Messages first, pinned in server order, then latest message, chats without messages last in server order", () => {
    const chats = [
      testChat("quiet1"),
      testChat("pin1", { pinned: true }),
      testChat("old"),
      testChat("pin2", { pinned: true }),
      testChat("self", { kind: "self", peer: null }),
      testChat("quiet2"),
      testChat("new"),
      testChat("gone", { archived: true }),
    ];
    const recent = {
      pin1: [testEntry("pin1", "a", 10)],
      pin2: [testEntry("pin2", "b", 900)],
      old: [testEntry("old", "c", 100)],
      // a change record is not the latest message
      new: [testEntry("new", "d", 200), testEntry("new", "e", 1, { op: { kind: "pin", target: "d", on: true } })],
      quiet2: [testEntry("quiet2", "f", 5000, { op: { kind: "pin", target: "x", on: true } })],
    };
    expect(orderedChats(chats, recent, "main").map((c) => c.id)).toEqual(["self", "pin1", "pin2", "new", "old", "quiet1", "quiet2"]);
    expect(orderedChats(chats, recent, "archived").map((c) => c.id)).toEqual(["gone"]);
  });
});

describe("unread counts and the badge total", () => {
  const base = (fields: Partial<UnreadState> = {}): UnreadState => ({
    chats: [],
    recent: {},
    marks: {},
    since: 0,
    isOwn,
    openChat: null,
    ...fields,
  });
  const three = (chatId: string) => [
    testEntry(chatId, `${chatId}1`, 100),
    testEntry(chatId, `${chatId}2`, 200),
    testEntry(chatId, `${chatId}3`, 300),
  ];

  test("counts others' messages after the read mark, else after since; not own, not change records", () => {
    const chat = testChat("c");
    const recent = {
      c: [
        ...three("c"),
        testEntry("c", "own", 400, { from: ME }),
        testEntry("c", "persona", 450, { from: PERSONA }),
        testEntry("c", "react", 500, { op: { kind: "react", target: "c1", emoji: "👍", on: true } }),
      ],
    };
    expect(unreadCount(chat, base({ recent }))).toBe(3);
    expect(unreadCount(chat, base({ recent, marks: { c: { read: 150 } } }))).toBe(2);
    expect(unreadCount(chat, base({ recent, since: 250 }))).toBe(1);
    expect(unreadCount(chat, base({ recent, since: 250, marks: { c: { read: 50 } } }))).toBe(3);
    expect(unreadCount(chat, base({ recent, since: SINCE_UNKNOWN }))).toBe(0);
    expect(unreadCount(chat, base({ recent, openChat: "c" }))).toBe(0);
    expect(unreadCount(testChat("c", { markedUnread: true }), base({ recent: {}, since: 0 }))).toBe(0);
  });

  const chats = [
    testChat("plain"),
    testChat("muted", { mutedUntil: FUTURE }),
    testChat("expired", { mutedUntil: PAST }),
    testChat("archived", { archived: true }),
    testChat("persona", { as: PERSONA, me: PERSONA }),
  ];
  const recent = Object.fromEntries(chats.map((c) => [c.id, three(c.id)]));

  test.each([
    ["everything but the muted chat, plus the channel", {}, { muted: false, unread: 2 }, false, 14],
    ["muted counts with badgeMuted", {}, { muted: false, unread: 2 }, true, 17],
    ["the open chat counts 0", { openChat: "plain" }, { muted: false, unread: 2 }, false, 11],
    ["the open channel counts 0", { openChat: "official" }, { muted: false, unread: 2 }, false, 12],
    ["a muted channel counts 0", {}, { muted: true, unread: 2 }, false, 12],
    ["a muted channel counts with badgeMuted", {}, { muted: true, unread: 2 }, true, 17],
    ["since hides older messages", { since: 250 }, { muted: false, unread: 0 }, false, 4],
  ])("%s", (_, fields, official, badgeMuted, total) => {
    expect(badgeTotal(base({ chats, recent, ...fields }), official, badgeMuted)).toBe(total);
  });

  test("the title", () => {
    expect(badgeTitle(0, "Velmor")).toBe("Velmor");
    expect(badgeTitle(1, "Velmor")).toBe("(1) Velmor");
  });
});

describe("the notification decision", () => {
  const chat = testChat("c");
  const own = testEntry("c", "mine", 10, { from: ME, text: "**lunch** at noon?" });
  const ownPhoto = testEntry("c", "pic", 11, { from: ME, text: "", files: [{ fileId: "f", key: "k", kind: "image/png", name: "a.png", size: 1 }] });
  const theirs = testEntry("c", "theirs", 12);
  const react = (target: string, on = true) =>
    testEntry("c", `r-${target}`, 20, { text: "", op: { kind: "react", target, emoji: "👍", on } });
  const input = (entry = theirs, fields = {}) => ({
    chat,
    entry,
    recent: [own, ownPhoto, theirs],
    isOwn,
    reactions: true,
    openAndFocused: false,
    ...fields,
  });

  test.each([
    ["a message", input(testEntry("c", "n", 30, { text: "hi **there**" })), "hi there"],
    ["from the chat's own identity", input(testEntry("c", "n", 30, { from: ME })), null],
    ["in a muted chat", input(theirs, { chat: testChat("c", { mutedUntil: FUTURE }) }), null],
    ["a silent message", input(testEntry("c", "n", 30, { silent: true })), null],
    ["in the open focused chat", input(theirs, { openAndFocused: true }), null],
    ["images only", input(testEntry("c", "n", 30, { text: "", files: ownPhoto.files })), "Photo"],
    ["another file", input(testEntry("c", "n", 30, { text: "", files: [{ fileId: "f", key: "k", kind: "application/pdf", name: "a.pdf", size: 1 }] })), "File"],
    ["nothing to show", input(testEntry("c", "n", 30, { text: "" })), "New message"],
    ["a reaction to an own text", input(react("mine")), "Reacted 👍 to “lunch at noon?”"],
    ["a reaction in the open focused chat", input(react("mine"), { openAndFocused: true }), "Reacted 👍 to “lunch at noon?”"],
    ["a reaction to an own photo", input(react("pic")), "Reacted 👍 to your photo"],
    ["a reaction to someone else's message", input(react("theirs")), null],
    ["a reaction to an unknown target", input(react("elsewhere")), null],
    ["a reaction taken back", input(react("mine", false)), null],
    ["reactions turned off", input(react("mine"), { reactions: false }), null],
    ["an edit", input(testEntry("c", "e", 30, { text: "", op: { kind: "edit", target: "theirs", text: "x" } })), null],
  ])("%s", (_, given, expected) => {
    expect(noticeText(given)).toBe(expected);
  });

  test("a reaction quotes at most 60 characters", () => {
    const long = testEntry("c", "long", 10, { from: ME, text: "x".repeat(100) });
    expect(noticeText(input(react("long"), { recent: [long] }))).toBe(`Reacted 👍 to “${"x".repeat(60)}”`);
  });

  test("the title", () => {
    expect(noticeTitle("Bea", "bea")).toBe("Bea");
    expect(noticeTitle(undefined, "bea")).toBe("@bea");
    expect(noticeTitle(undefined, undefined)).toBe("Someone");
  });
});
