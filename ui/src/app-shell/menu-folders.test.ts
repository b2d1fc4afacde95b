import { expect, test } from "vitest";
import type { MessageRequest } from "../engine/message-requests";
import { chatMenuItems, muteUntil } from "./chat-menu";
import { folderExtras } from "./folders";
import { testChat } from "./testing";

const LATER = new Date(Date.now() + 60_000).toISOString();

test.each([
  ["a plain chat", testChat("c"), 0, ["pin", "mute", "unread", "archive", "delete"]],
  ["unread", testChat("c"), 2, ["pin", "mute", "read", "archive", "delete"]],
  ["marked unread", testChat("c", { markedUnread: true }), 0, ["pin", "mute", "read", "archive", "delete"]],
  ["pinned, muted, archived", testChat("c", { pinned: true, mutedUntil: LATER, archived: true }), 0, ["unpin", "unmute", "unread", "unarchive", "delete"]],
  ["Saved Messages", testChat("s", { kind: "self", peer: null }), 0, ["pin", "delete"]],
  ["Saved Messages marked unread", testChat("s", { kind: "self", peer: null, markedUnread: true }), 0, ["pin", "read", "delete"]],
] as const)("menu of %s", (_, chat, unread, items) => {
  expect(chatMenuItems(chat, unread)).toEqual(items);
});

test("muting lasts 3650 days", () => {
  expect(muteUntil(Date.UTC(2026, 0, 1))).toBe("2035-12-30T00:00:00.000Z");
});

const incoming = (userId: string): [string, MessageRequest] => [userId, { id: `r-${userId}`, userId, direction: "incoming" }];

test.each([
  ["nothing at all", [], [], "main", 0, { tabs: false, savedRow: true, officialRow: false, requestsRow: 0, empty: "main", closeArchived: false }],
  ["a self chat and the channel", [testChat("s", { kind: "self", peer: null })], [], "main", 2, { tabs: false, savedRow: false, officialRow: true, empty: null }],
  ["an archived request only", [testChat("a", { archived: true })], [incoming("peer-a")], "main", 0, { tabs: true, archivedCount: 1, requestsRow: 1, empty: null }],
  ["the archived folder", [testChat("a", { archived: true })], [], "archived", 0, { tabs: true, savedRow: false, requestsRow: 0, empty: null }],
  ["an emptied archived folder", [testChat("a")], [], "archived", 0, { tabs: true, empty: "archived", closeArchived: true }],
] as const)("folder with %s", (_, chats, requests, folder, official, expected) => {
  expect(folderExtras(chats, new Map(requests), folder, official)).toMatchObject(expected);
});
