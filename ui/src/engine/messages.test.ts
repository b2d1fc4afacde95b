// Sending, the archive and the message items' rules: the pure rules as tables, and the rest on the
// built core, the real vault and the local service with Saved Messages on one device.
import { beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { serveCoreModule } from "../../test/core-module";
import { useLocalService } from "../../test/local-service";
import { apiClient } from "../api/client";
import { loadCore, setUpDevice } from "../core";
import type { MessageContent, MessageEntry } from "../message";
import { emptyContents, withVaultLock, type Vault } from "../vault";
import { makeVault } from "../vault/testing/vault-fixture";
import {
  applyToRecord,
  CLOCK_SKEW_LIMIT,
  contentResult,
  entryOfContent,
  receiptUpTo,
  type MessageItemResult,
} from "./app-items";
import { archivePage, searchMessages } from "./archive-read";
import { queueArchive, uploadArchive } from "./archive-queue";
import type { Chat } from "./chat";
import { openDirectChat, openSavedMessages } from "./chats";
import { onDevice } from "./device-operation";
import { mainIdentity, startMessaging } from "./identities";
import { appendAllToCache, cachedMessages, writeChatCache } from "./message-cache";
import { processInbox } from "./inbox";
import { queryPresence } from "./people";
import { selectProfileKeys } from "./profile-share";
import { unreadBaseline } from "./receipts";
import { resetEngine } from "./reset";
import { forwardName, sendChange, sendText } from "./send";
import { isQuiet } from "./send-content";
import { readDraft, writeDraft } from "./unsent-texts";

const ID = "6f1c1a34-8c9f-4b8e-9a51-0d3e2b7c4a10";
const OTHER_CHAT = "0b7a2c1e-5d4f-4e3a-9b8c-7d6e5f4a3b2c";
const NOW = 1_800_000_000_000;
const head = { v: 1, id: ID, at: NOW } as const;
const me: { personaId: string | null } = { personaId: null };

describe("the rules of sending and receiving", () => {
  test.each<[string, MessageContent, boolean, boolean]>([
    ["a text", { ...head, t: "text", text: "hi" }, false, false],
    ["a silent text", { ...head, t: "text", text: "hi", silent: true }, false, true],
    ["an edit", { ...head, t: "op", op: { kind: "edit", target: ID, text: "x" } }, true, true],
    ["a pin", { ...head, t: "op", op: { kind: "pin", target: ID, on: true } }, true, true],
    ["a reaction added, loud", { ...head, t: "op", op: { kind: "react", target: ID, emoji: "x", on: true } }, true, false],
    ["a reaction added", { ...head, t: "op", op: { kind: "react", target: ID, emoji: "x", on: true } }, false, true],
    ["a reaction taken back, loud", { ...head, t: "op", op: { kind: "react", target: ID, emoji: "x", on: false } }, true, true],
    ["a receipt", { ...head, t: "receipt", kind: "read", upTo: 1 }, true, true],
    ["profile keys", { ...head, t: "profile", keys: {} }, true, true],
  ])("%s is quiet: %s / %s", (_what, content, loud, quiet) => {
    expect(isQuiet(content, loud)).toBe(quiet);
  });

  test.each<[string, MessageContent, string, { personaId: string | null }, boolean, MessageItemResult]>([
    ["own device's read sync", { ...head, t: "receipt", kind: "read", upTo: 5, chat: OTHER_CHAT }, "u-me", me, false, { kind: "myread", chatId: OTHER_CHAT, upTo: 5 }],
    ["own device's delivered receipt", { ...head, t: "receipt", kind: "delivered", upTo: 5, chat: OTHER_CHAT }, "u-me", me, false, { kind: "nothing" }],
    ["own device's profiles", { ...head, t: "receipt", kind: "read", upTo: 0, profiles: { [ID]: { name: "k" } } }, "u-me", me, false, { kind: "myprofiles", profiles: { [ID]: { name: "k" } } }],
    ["own device's read sync, for a persona", { ...head, t: "receipt", kind: "read", upTo: 5, chat: OTHER_CHAT }, "u-me", { personaId: "u-me" }, true, { kind: "nothing" }],
    ["a peer's delivered receipt", { ...head, t: "receipt", kind: "delivered", upTo: 5 }, "u-peer", me, false, { kind: "delivered", chatId: "c", upTo: 5 }],
    ["a peer's read receipt, own receipts off", { ...head, t: "receipt", kind: "read", upTo: 5 }, "u-peer", me, false, { kind: "nothing" }],
    ["a peer's read receipt, own receipts on", { ...head, t: "receipt", kind: "read", upTo: 5 }, "u-peer", me, true, { kind: "read", chatId: "c", upTo: 5 }],
    ["a peer's profile keys", { ...head, t: "profile", keys: { name: "k" } }, "u-peer", me, false, { kind: "profile", userId: "u-peer", keys: { name: "k" } }],
    ["own profile keys", { ...head, t: "profile", keys: { name: "k" } }, "u-me", me, false, { kind: "nothing" }],
  ])("%s", (_what, content, sender, who, readReceipts, result) => {
    expect(contentResult(content, "c", sender, { userId: "u-me", personaId: who.personaId }, readReceipts)).toEqual(result);
  });

  test("a receipt's time is cut to the local clock plus the skew limit", () => {
    expect(receiptUpTo(NOW + CLOCK_SKEW_LIMIT + 1, NOW)).toBe(NOW + CLOCK_SKEW_LIMIT);
    expect(receiptUpTo(NOW + 5, NOW)).toBe(NOW + 5);
  });

  test("a sender's time more than the skew limit ahead becomes the local time; a text keeps its own fields", () => {
    const text = { ...head, t: "text", text: "hi", silent: true, exp: NOW + 9 } as const;
    expect(entryOfContent({ ...text, at: NOW + 600_000 }, "c", "u", NOW)).toEqual({
      messageId: ID, chatId: "c", from: "u", at: NOW, text: "hi", silent: true, exp: NOW + 9,
    });
    expect(entryOfContent({ ...text, at: NOW + 240_000 }, "c", "u", NOW)?.at).toBe(NOW + 240_000);
    expect(entryOfContent({ ...head, t: "unknown" }, "c", "u", NOW)).toMatchObject({ unsupported: true, text: "" });
    expect(entryOfContent({ ...head, t: "receipt", kind: "read", upTo: 1 }, "c", "u", NOW)).toBe(null);
  });

  test("the record: profile keys from own devices never replace known ones, marks keep their other fields", () => {
    const contents = emptyContents();
    contents.profileKeys = { known: { name: "old" } };
    contents.marks = { c: { read: 3, peerDelivered: 9 } };
    applyToRecord(contents, { kind: "myprofiles", profiles: { known: { name: "new" }, fresh: { name: "f" }, "u-me": { name: "m" } } }, "u-me");
    applyToRecord(contents, { kind: "read", chatId: "c", upTo: 7 }, "u-me");
    applyToRecord(contents, { kind: "delivered", chatId: "c", upTo: 4 }, "u-me");
    applyToRecord(contents, { kind: "myread", chatId: "c", upTo: 2 }, "u-me");
    expect(contents.profileKeys).toEqual({ known: { name: "old" }, fresh: { name: "f" } });
    expect(contents.marks).toEqual({ c: { read: 3, peerRead: 7, peerDelivered: 9 } });
  });

  const keys = { name: "n", bio: "b", photo: { id: ID, key: "k" } };
  test.each([
    ["everyone", "everyone", false, keys],
    ["connections", "connections", true, keys],
    ["connections", "connections", false, { name: "n" }],
    ["nobody", "everyone", true, { name: "n", bio: "b" }],
  ] as const)("profile keys with photo %s, bio %s, connected %s", (photo, bio, connected, chosen) => {
    expect(selectProfileKeys(keys, photo, bio, connected)).toEqual(chosen);
  });

  test.each<[string, Partial<MessageEntry>, string | null, string | null]>([
    ["a forward keeps its own name", { fwd: true, fwdName: "Origin" }, "Author", "Origin"],
    ["a forward without a name", { fwd: true }, "Author", null],
    ["a peer's message allowing it", { from: "u-peer", fa: true }, "Author", "Author"],
    ["a peer's message not allowing it", { from: "u-peer" }, "Author", null],
  ])("forward name: %s", (_what, fields, author, name) => {
    expect(forwardName({ messageId: ID, chatId: "c", from: "u-peer", at: 1, text: "", ...fields }, author)).toBe(name);
  });
});

describe("on the local service", () => {
  const local = useLocalService();
  let vault: Vault;
  let deviceId: string;
  let userId: string;
  let saved: Chat;

  beforeAll(async () => {
    serveCoreModule();
    await loadCore();
  });

  beforeEach(async () => {
    ({ userId } = await local.service.signIn("alice", local.shell));
    ({ vault } = makeVault());
    await vault.create(userId, new Uint8Array(32).fill(1));
    ({ deviceId } = await setUpDevice(vault, userId, apiClient(), 1, 1));
    resetEngine();
    startMessaging({ userId, deviceId }, vault);
    saved = await openSavedMessages();
    local.service.sent.length = 0;
  });

  const requests = () => local.service.sent.map((request) => `${request.method} ${request.path}`);

  test.each([
    ["4097 characters", "x".repeat(4097), "Messages can be up to 4096 characters."],
    ["only spaces", "   ", "Write a message or add a file."],
  ])("a text of %s is refused before any request", async (_what, text, failure) => {
    await expect(sendText(saved, text)).rejects.toThrow(failure);
    expect(requests()).toEqual([]);
  });

  test("a text of 4096 characters after trimming is sent and archived; after a reload its page still holds it", async () => {
    const sent = await sendText(saved, ` ${"y".repeat(4096)} `);
    expect(sent.text).toHaveLength(4096);
    expect(requests().filter((request) => request.startsWith("POST /v1/messages/send"))).toHaveLength(1);
    await uploadArchive();
    expect((await vault.read()).pendingArchive).toEqual([]);

    resetEngine();
    startMessaging({ userId, deviceId }, vault);
    const page = await archivePage(saved.id);
    expect(page.entries.map((entry) => [entry.messageId, entry.text.length, entry.deleteToken])).toEqual([
      [sent.messageId, 4096, sent.deleteToken],
    ]);
    expect(page.next).toBe(null);
  });

  test("the state that used the message key is written before its request leaves; a refused send keeps it and queues nothing", async () => {
    const sends = () => local.service.sent.filter((request) => request.path === "/v1/messages/send").length;
    const sendsAtWrites: number[] = [];
    const putAll = vault.storage.putAll.bind(vault.storage);
    vi.spyOn(vault.storage, "putAll").mockImplementation((records) => {
      sendsAtWrites.push(sends());
      return putAll(records);
    });
    const before = (await vault.read()).deviceState;
    await local.service.call("POST", "/test/faults", { path: "/v1/messages/send", method: "POST", status: 500 });
    await expect(sendText(saved, "refused")).rejects.toThrow();
    expect(sendsAtWrites[0]).toBe(0);
    const refused = await vault.read();
    expect(refused.deviceState).not.toEqual(before);
    expect(refused.pendingArchive).toEqual([]);

    sendsAtWrites.length = 0;
    const sent = await sendText(saved, "taken");
    // one write, before the request: the entry queued with the state, nothing left to write after it
    expect(sendsAtWrites).toEqual([1]);
    expect(sends()).toBe(2);
    const { pendingArchive } = await vault.read();
    expect(pendingArchive.map((entry) => entry.messageId)).toEqual([sent.messageId]);
  });

  test("a sent text and change join their chat's cached messages", async () => {
    const first = await sendText(saved, "first");
    await writeChatCache(saved.id, [first]);
    const second = await sendText(saved, "second");
    const edit = await sendChange(saved, { kind: "edit", target: second.messageId, text: "second, edited" });
    await appendAllToCache([]); // the cache's chain, past the sends' steps
    expect((await cachedMessages(saved.id))?.map((entry) => entry.messageId)).toEqual([first.messageId, second.messageId, edit.messageId]);
  });

  test("search finds an edited text by its new text only; one character finds nothing", async () => {
    const sent = await sendText(saved, "hello world");
    expect((await searchMessages([saved], "WORLD")).map((entry) => entry.messageId)).toEqual([sent.messageId]);
    await sendChange(saved, { kind: "edit", target: sent.messageId, text: "goodbye moon" });
    expect(await searchMessages([saved], "world")).toEqual([]);
    expect((await searchMessages([saved], " Moon ")).map((entry) => entry.text)).toEqual(["goodbye moon"]);
    expect(await searchMessages([saved], "m")).toEqual([]);
  });

  test("250 entries queued behind a failing upload stay queued, then go up as 100, 100 and 50", async () => {
    const entries: MessageEntry[] = Array.from({ length: 250 }, (_, n) => ({
      messageId: crypto.randomUUID(), chatId: saved.id, from: userId, at: NOW + n, text: `m${n}`,
    }));
    await vault.update(async (contents) => {
      await queueArchive(contents, entries);
      return { contents, result: null };
    });
    await local.service.call("POST", "/test/faults", { path: "/v1/archive", method: "POST", status: 500 });
    await expect(uploadArchive()).rejects.toThrow();
    expect((await vault.read()).pendingArchive).toHaveLength(250);
    local.service.sent.length = 0;
    await uploadArchive();
    const batches = local.service.sent.filter((request) => request.method === "POST" && request.path === "/v1/archive");
    expect(batches.map((request) => (request.body as { entries: unknown[] }).entries.length)).toEqual([100, 100, 50]);
    expect((await vault.read()).pendingArchive).toEqual([]);
  });

  test("an upload done while a device operation holds the lock leaves the removal to the next operation; nothing goes up twice", async () => {
    const queued = (text: string): MessageEntry => ({ messageId: crypto.randomUUID(), chatId: saved.id, from: userId, at: NOW, text });
    await vault.update(async (contents) => {
      await queueArchive(contents, [queued("a"), queued("b")]);
      return { contents, result: null };
    });
    let release = () => {};
    const held = withVaultLock(() => new Promise<void>((resolve) => (release = resolve)));
    local.service.sent.length = 0;
    await uploadArchive();
    release();
    await held;
    expect((await vault.read()).pendingArchive).toHaveLength(2);

    const later = queued("c");
    await onDevice(mainIdentity(), (_device, contents) => queueArchive(contents, [later]));
    expect((await vault.read()).pendingArchive.map((entry) => entry.messageId)).toEqual([later.messageId]);
    await uploadArchive();
    const uploads = local.service.sent.filter((request) => request.method === "POST" && request.path === "/v1/archive");
    expect(uploads.map((request) => (request.body as { entries: unknown[] }).entries.length)).toEqual([2, 1]);
    expect((await vault.read()).pendingArchive).toEqual([]);
  });

  test("a \"clear\" item removes the chat's queued archive entries and unsent text, and no other chat's", async () => {
    const bob = await local.service.account("bob");
    const chat = await openDirectChat(bob.userId);
    const entry = (chatId: string): MessageEntry => ({ messageId: crypto.randomUUID(), chatId, from: userId, at: NOW, text: "t" });
    await vault.update(async (contents) => {
      await queueArchive(contents, [entry(chat.id), entry(saved.id)]);
      return { contents, result: null };
    });
    await writeDraft(chat.id, "  unsent  ");
    await writeDraft(saved.id, "kept");
    expect(await readDraft(chat.id)).toBe("  unsent  ");
    await local.service.call("POST", "/test/faults", { path: "/v1/archive", method: "POST", status: 500, times: 5 });
    await local.service.call("POST", "/v1/messages/clear", { chatId: chat.id, forEveryone: true }, bob.accessToken);
    await processInbox();
    const { pendingArchive, drafts } = await vault.read();
    expect(pendingArchive.map((pending) => pending.chatId)).toEqual([saved.id]);
    expect(drafts).toEqual({ [saved.id]: "kept" });
    await writeDraft(saved.id, "   ");
    expect(await readDraft(saved.id)).toBe("");
  });

  test("the unread baseline is set once and kept", async () => {
    const first = await unreadBaseline();
    expect(Math.abs(first - Date.now())).toBeLessThan(5000);
    expect(await unreadBaseline()).toBe(first);
    expect((await vault.read()).prefs.since).toBe(first);
  });

  test("presence asks for the first 100 ids, and nothing for none", async () => {
    expect(await queryPresence([])).toEqual({});
    expect(requests()).toEqual([]);
    const ids = Array.from({ length: 150 }, () => crypto.randomUUID());
    await queryPresence(ids);
    expect(local.service.sent.map((request) => (request.body as { userIds: string[] }).userIds)).toEqual([ids.slice(0, 100)]);
  });
});
