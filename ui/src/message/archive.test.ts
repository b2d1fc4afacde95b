import { describe, expect, test } from "vitest";
import { openArchiveEntry, sealArchiveEntry } from "./archive";
import type { MessageEntry } from "./entry";

const CHAT = "0b7c2f0e-5a1d-4c3e-9f6a-2d8e1b4c7a90";
const MESSAGE = "1c8d3a1f-6b2e-4d4f-8a7b-3e9f2c5d8b01";
const KEY = "B".repeat(43);
const historyKey = crypto.getRandomValues(new Uint8Array(32));
const ref = { c: "wave", p: CHAT, i: MESSAGE, k: KEY };

const full: MessageEntry = {
  messageId: MESSAGE,
  chatId: CHAT,
  from: "ann",
  at: 1700000000000,
  text: "hello",
  exp: 1700000600000,
  deleteToken: KEY,
  files: [{ fileId: MESSAGE, key: KEY, kind: "image/webp", name: "p.webp", size: 99, w: 4, h: 3, spoiler: true, once: true }],
  reply: { id: MESSAGE, from: "bob", text: "quoted", part: true },
  fwd: true,
  fwdName: "Carol",
  silent: true,
  fa: true,
  emoji: [ref],
  op: { kind: "react", target: MESSAGE, emoji: ":wave:", on: true, ref },
  unsupported: true,
};

/** A blob sealed by hand around any JSON value, as another writer could make it. */
async function sealRaw(value: unknown, chatId = CHAT, messageId = MESSAGE): Promise<Uint8Array> {
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const key = await crypto.subtle.importKey("raw", historyKey, "AES-GCM", false, ["encrypt"]);
  const additionalData = new TextEncoder().encode(`tarnwick archive v1 ${chatId} ${messageId}`);
  const sealed = new Uint8Array(
    await crypto.subtle.encrypt({ name: "AES-GCM", iv, additionalData }, key, new TextEncoder().encode(JSON.stringify(value))),
  );
  return new Uint8Array([1, ...iv, ...sealed]);
}

describe("the archive", () => {
  test("an entry with every archived field comes back whole; folding and pending fields are not archived", async () => {
    const blob = await sealArchiveEntry(historyKey, { ...full, edited: 5, reactions: { x: ["a"] }, reactionRefs: { x: ref } });
    expect(blob[0]).toBe(1);
    expect(await openArchiveEntry(historyKey, CHAT, MESSAGE, blob)).toEqual(full);
    const plain = { messageId: MESSAGE, chatId: CHAT, from: "ann", at: 0, text: "" };
    expect(await openArchiveEntry(historyKey, CHAT, MESSAGE, await sealArchiveEntry(historyKey, plain))).toEqual(plain);
  });

  test("another key, chat id or message id, or a changed byte, fails with the platform's error", async () => {
    const blob = await sealArchiveEntry(historyKey, full);
    const flipped = blob.slice();
    flipped[20]! ^= 1;
    const attempts = [
      openArchiveEntry(crypto.getRandomValues(new Uint8Array(32)), CHAT, MESSAGE, blob),
      openArchiveEntry(historyKey, MESSAGE, MESSAGE, blob),
      openArchiveEntry(historyKey, CHAT, CHAT, blob),
      openArchiveEntry(historyKey, CHAT, MESSAGE, flipped),
    ];
    for (const attempt of attempts) await expect(attempt).rejects.toMatchObject({ name: "OperationError" });
  });

  test("another format byte or an empty blob is an unknown format", async () => {
    const blob = await sealArchiveEntry(historyKey, full);
    blob[0] = 2;
    await expect(openArchiveEntry(historyKey, CHAT, MESSAGE, blob)).rejects.toThrow("archive: unknown format");
    await expect(openArchiveEntry(historyKey, CHAT, MESSAGE, new Uint8Array())).rejects.toThrow("archive: unknown format");
  });

  test.each<[string, unknown, string]>([
    ["no text", { v: 1, f: "ann", a: 1 }, "archive: unknown format"],
    ["no sender", { v: 1, a: 1, t: "x" }, "archive: unknown format"],
    ["a time as text", { v: 1, f: "ann", a: "1", t: "x" }, "archive: unknown format"],
    ["a negative expiry", { v: 1, f: "ann", a: 1, t: "x", x: -1 }, "archive: unknown format"],
    ["a delete token that is no key text", { v: 1, f: "ann", a: 1, t: "x", d: "short" }, "archive: unknown format"],
    ["not an object", [1], "archive: unknown format"],
    ["a bad attachment", { v: 1, f: "ann", a: 1, t: "x", k: [{ size: 1 }] }, "message: bad attachment"],
    ["a bad quote", { v: 1, f: "ann", a: 1, t: "x", r: { id: "x" } }, "message: bad reply"],
    ["a bad change", { v: 1, f: "ann", a: 1, t: "", o: { kind: "edit", target: MESSAGE, text: "" } }, "message: bad change"],
  ])("%s fails", async (_, value, error) => {
    await expect(openArchiveEntry(historyKey, CHAT, MESSAGE, await sealRaw(value))).rejects.toThrow(error);
  });

  test("a bad emoji list is dropped; names are cleaned; the inner version is not tested", async () => {
    const value = {
      v: 7,
      f: "ann",
      a: 1,
      t: "x",
      em: [{ c: "?" }],
      k: [{ fileId: MESSAGE, key: KEY, kind: "application/zip", name: ".hidden.tar", size: 1 }],
      wn: "orphan name",
    };
    expect(await openArchiveEntry(historyKey, CHAT, MESSAGE, await sealRaw(value))).toEqual({
      messageId: MESSAGE,
      chatId: CHAT,
      from: "ann",
      at: 1,
      text: "x",
      files: [{ fileId: MESSAGE, key: KEY, kind: "application/zip", name: "hidden.zip", size: 1 }],
    });
  });
});
