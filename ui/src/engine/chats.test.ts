// The chat operations' requests: deleting a chat asks for everyone only for a direct chat.
import { beforeEach, expect, test } from "vitest";
import { installFakeShell, json, type FakeShell } from "../session/testing/fake-shell";
import { chatFromRecord } from "./chat";
import { deleteChat } from "./chats";
import { onEngineEvent } from "./events";
import { startMessaging } from "./identities";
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
