// What follows a run of inbox items, on the real device cache (fake IndexedDB): the messages in a
// row share one cache step, yet each item's effect comes in the items' order.
import { beforeEach, expect, test } from "vitest";
import type { MessageEntry } from "../message";
import { deviceCache } from "../vault";
import { makeVault, USER } from "../vault/testing/vault-fixture";
import { onEngineEvent } from "./events";
import { mainIdentity, startMessaging } from "./identities";
import { followUpItems } from "./item-follow-ups";
import { resetEngine } from "./reset";

const HISTORY_KEY = new Uint8Array(32).fill(4);
const CHAT = "chat-x";
const entry = (messageId: string, at: number): MessageEntry => ({ messageId, chatId: CHAT, from: "u-peer", at, text: messageId });

beforeEach(async () => {
  const { vault } = makeVault();
  await vault.create(USER, HISTORY_KEY);
  resetEngine();
  startMessaging({ userId: USER, deviceId: "d" }, vault);
  await deviceCache.writeChat(HISTORY_KEY, CHAT, [entry("old", 1)]);
});

test.each<[string, Parameters<typeof followUpItems>[0], string[], string[] | null]>([
  [
    "messages in a row join the cached ones, sorted by time",
    [
      { kind: "message", entry: entry("b", 3) },
      { kind: "message", entry: entry("a", 2) },
      { kind: "message", entry: entry("old", 1) },
    ],
    ["message b", "message a", "message old"],
    ["old", "a", "b"],
  ],
  [
    "a clear between messages comes after the first one's event and before the second's",
    [
      { kind: "message", entry: entry("a", 2) },
      { kind: "cleared", chatId: CHAT },
      { kind: "message", entry: entry("b", 3) },
    ],
    ["message a", "cleared", "message b"],
    null,
  ],

])("%s", async (_what, results, events, cached) => {
  const seen: string[] = [];
  const stops = [
    onEngineEvent("message", (raised) => seen.push(`message ${raised.messageId}`)),
    onEngineEvent("cleared", () => seen.push("cleared")),
  ];
  await followUpItems(results, mainIdentity(), HISTORY_KEY);
  for (const stop of stops) stop();
  expect(seen).toEqual(events);
  const held = await deviceCache.readChat<MessageEntry>(HISTORY_KEY, CHAT);
  expect(held?.map((message) => message.messageId) ?? null).toEqual(cached);
});
