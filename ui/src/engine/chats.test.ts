// The chat operations' requests: deleting a chat asks for everyone only for a direct chat.
import { beforeEach, expect, test } from "vitest";
import { errorBody, installFakeShell, json, type FakeShell } from "../session/testing/fake-shell";
import { chatFromRecord } from "./chat";
import { deleteChat, listChats, savedMessagesChatId } from "./chats";
import { onEngineEvent } from "./events";
import { addPersona, startMessaging } from "./identities";
import { resetEngine } from "./reset";

let shell: FakeShell;

beforeEach(async () => {
  shell = await installFakeShell();
  shell.http = () => json(200, {});
  resetEngine();
  startMessaging({ userId: "me", deviceId: "d1" });
});

test.each([
  ["direct", true, true],
  ["direct", false, false],
  ["self", true, false],
])("deleting a %s chat asked for everyone=%s sends forEveryone %s", async (kind, asked, sent) => {
  const cleared: string[] = [];
  const stop = onEngineEvent("cleared", ({ chatId }) => cleared.push(chatId));
  await deleteChat(chatFromRecord({ id: "c1", kind }, null, "me"), asked);
  stop();
  const request = shell.requests.find((candidate) => new URL(candidate.url).pathname === "/v1/messages/clear");
  expect(await request!.clone().json()).toEqual({ chatId: "c1", forEveryone: sent, removeChat: true });
  expect(cleared).toEqual(["c1"]);
});

test("the list holds the main chats when a persona's fails, and keeps the Saved Messages id when no self chat is listed", async () => {
  let mainChats = [
    { id: "direct-1", kind: "direct", members: [{ id: "me" }, { id: "bob" }] },
    { id: "self-1", kind: "self", members: [{ id: "me" }] },
  ];
  shell.http = (request) => {
    if (new URL(request.url).pathname !== "/v1/chats") return json(200, {});
    const persona = request.headers.get("X-Persona");
    if (persona === "p-broken") return errorBody(500, "unavailable");
    if (persona === "p-fine") return json(200, { chats: [{ id: "anon-1", members: [{ id: "p-fine" }, { id: "carol" }] }] });
    return json(200, { chats: mainChats });
  };
  addPersona("p-broken", "d2");
  addPersona("p-fine", "d3");
  const listed = await listChats();
  expect(listed.map(({ id, as, me, peer }) => [id, as, me, peer?.id ?? null])).toEqual([
    ["direct-1", null, "me", "bob"],
    ["self-1", null, "me", null],
    ["anon-1", "p-fine", "p-fine", "carol"],
  ]);
  expect(savedMessagesChatId()).toBe("self-1");

  mainChats = [mainChats[0]!];
  await listChats();
  expect(savedMessagesChatId()).toBe("self-1");
});

test("the main identity's failing list fails the call", async () => {
  shell.http = (request) => (new URL(request.url).pathname === "/v1/chats" ? errorBody(503, "unavailable") : json(200, {}));
  await expect(listChats()).rejects.toMatchObject({ status: 503 });
});
