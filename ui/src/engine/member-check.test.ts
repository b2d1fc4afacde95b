// The member rule of a chat's group: only the identity's own user and the chat's peer, each with a
// registered key; and the send that gets one reconciliation after an unknown device.
import { beforeEach, expect, test, vi } from "vitest";
import { base64url } from "../codec/base64";
import type { CoreDevice } from "../core";
import { installFakeShell, json, type FakeShell } from "../session/testing/fake-shell";
import { chatFromRecord } from "./chat";
import { recheckChats } from "./chat-memory";
import { UnknownDevice } from "./errors";
import { startMessaging } from "./identities";
import { checkMemberDevices, retryAfterUnknownDevice } from "./member-check";
import { reconcileChat } from "./reconcile";
import { resetEngine } from "./reset";

vi.mock("./reconcile", () => ({ reconcileChat: vi.fn() }));

const CHAT = "0b7c2f0e-5a1d-4c3e-9f6a-2d8e1b4c7a90";
const key = (fill: number) => new Uint8Array(32).fill(fill);
/** Registered keys by user, as GET /v1/devices/of answers them. */
let registered: Record<string, Uint8Array[]>;

let shell: FakeShell;

beforeEach(async () => {
  registered = { me: [key(1)], bob: [key(2)], eve: [key(3)] };
  shell = await installFakeShell();
  shell.http = (request) => {
    const user = /\/v1\/devices\/of\/(\w+)$/.exec(new URL(request.url).pathname)?.[1];
    if (!user) return json(200, {});
    const devices = (registered[user] ?? []).map((each, at) => ({ deviceId: `${user}-${at}`, signatureKey: base64url.encode(each) }));
    return json(200, { devices });
  };
  resetEngine();
  startMessaging({ userId: "me", deviceId: "me-0" });
  vi.mocked(reconcileChat).mockReset();
});

const deviceWith = (members: Array<[string, Uint8Array]>) =>
  ({ memberKeys: () => members.map(([user, memberKey]) => [new TextEncoder().encode(user), memberKey]) }) as unknown as CoreDevice;

const chatOfKind = (kind: string) =>
  chatFromRecord({ id: CHAT, kind, members: [{ id: "me" }, { id: "bob" }] }, null, "me");

test.each<[string, string, Array<[string, Uint8Array]>, boolean]>([
  ["own and peer devices, registered", "direct", [["me", key(1)], ["bob", key(2)]], true],
  ["another registered user", "direct", [["me", key(1)], ["eve", key(3)]], false],
  ["the peer with a key not registered to it", "direct", [["me", key(1)], ["bob", key(3)]], false],
  ["an empty key", "direct", [["me", new Uint8Array()]], false],
  ["Saved Messages with only own devices", "self", [["me", key(1)]], true],
  ["Saved Messages holding another user", "self", [["me", key(1)], ["bob", key(2)]], false],
])("%s", async (_what, kind, members, passes) => {
  const check = checkMemberDevices(deviceWith(members), chatOfKind(kind));
  if (passes) await expect(check).resolves.toBeUndefined();
  else await expect(check).rejects.toBeInstanceOf(UnknownDevice);
  expect(recheckChats.has(CHAT)).toBe(!passes);
});

test("an unknown key is looked up once more before it counts as unknown", async () => {
  const lookups = () => shell.requests.filter((request) => request.url.includes("/v1/devices/of/bob")).length;
  await expect(checkMemberDevices(deviceWith([["bob", key(9)]]), chatOfKind("direct"))).rejects.toBeInstanceOf(UnknownDevice);
  expect(lookups()).toBe(1);
  registered.bob = [key(2), key(9)];
  await expect(checkMemberDevices(deviceWith([["bob", key(9)]]), chatOfKind("direct"))).resolves.toBeUndefined();
  expect(lookups()).toBe(2);
  await checkMemberDevices(deviceWith([["bob", key(9)]]), chatOfKind("direct"));
  expect(lookups()).toBe(2);
});

test("a send meeting an unknown device is repeated once after a reconciliation; other failures are not", async () => {
  const chat = chatOfKind("direct");
  const send = vi.fn().mockRejectedValueOnce(new UnknownDevice()).mockResolvedValueOnce("sent");
  await expect(retryAfterUnknownDevice(chat, send)).resolves.toBe("sent");
  expect(reconcileChat).toHaveBeenCalledTimes(1);

  const twice = vi.fn().mockRejectedValue(new UnknownDevice());
  await expect(retryAfterUnknownDevice(chat, twice)).rejects.toBeInstanceOf(UnknownDevice);
  expect(twice).toHaveBeenCalledTimes(2);

  const refused = vi.fn().mockRejectedValue(new Error("offline"));
  await expect(retryAfterUnknownDevice(chat, refused)).rejects.toThrow("offline");
  expect(refused).toHaveBeenCalledTimes(1);
  expect(reconcileChat).toHaveBeenCalledTimes(2);
});
