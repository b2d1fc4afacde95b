// Cards and quick replies against the local service, the vault's contents given by the test.
import { createCipheriv, hkdfSync } from "node:crypto";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useLocalService } from "../../test/local-service";
import { useVaultContents } from "../../test/vault-contents";
import { base64url } from "../codec/base64";
import { emptyContents } from "../vault";
import {
  BUSINESS_CARD_CACHE_TIME,
  fetchBusinessCard,
  fetchOwnBusinessCard,
  forgetBusinessCards,
  loadQuickReplies,
  matchQuickReplies,
  normaliseQuickReplies,
  quickReplies,
  readQuickReplies,
  saveBusinessCard,
  saveQuickReplies,
} from ".";

const HISTORY_KEY = new Uint8Array(32).map((_, index) => index + 7);
const LABEL = "tarnwick quick replies v1";

/** The list sealed by node's HKDF and AES-GCM, as the stored form lays it out. */
function nodeBlob(plain: string, historyKey = HISTORY_KEY, cut = 0): string {
  const key = Buffer.from(hkdfSync("sha256", historyKey, Buffer.alloc(32), LABEL, 32));
  const iv = Buffer.alloc(12, 0x5a);
  const cipher = createCipheriv("aes-256-gcm", key, iv).setAAD(Buffer.from(LABEL));
  const sealed = Buffer.concat([iv, cipher.update(plain), cipher.final(), cipher.getAuthTag()]);
  return base64url.encode(new Uint8Array(sealed.subarray(0, sealed.length - cut)));
}

describe("business requests", () => {
  const local = useLocalService();
  const vaultRead = useVaultContents(HISTORY_KEY);
  let alice: { userId: string; accessToken: string };

  beforeEach(async () => {
    alice = await local.service.signIn("alice", local.shell);
    forgetBusinessCards();
    local.service.sent.length = 0;
  });

  const putBlob = (blob: string) => local.service.call("PUT", "/v1/business/quick-replies", { blob }, alice.accessToken);
  const storedBlob = async () => (await local.service.call<{ blob: string }>("GET", "/v1/business/quick-replies", undefined, alice.accessToken)).blob;
  const cardReads = (userId: string) => local.service.sent.filter((request) => request.path === `/v1/business/${userId}`).length;

  describe("quick replies", () => {
    it("opens a list sealed by node's HKDF and AES-GCM", async () => {
      await putBlob(nodeBlob('[{"shortcut":"hours","text":"Open 9 to 6."},{"shortcut":"addr","text":"Main St 1"}]'));
      expect(await loadQuickReplies()).toEqual([
        { shortcut: "hours", text: "Open 9 to 6." },
        { shortcut: "addr", text: "Main St 1" },
      ]);
    });

    it.each([
      ["another history key", nodeBlob('[{"shortcut":"a","text":"b"}]', new Uint8Array(32).fill(1))],
      ["a cut tag", nodeBlob('[{"shortcut":"a","text":"b"}]', HISTORY_KEY, 1)],
      ["JSON that is no array", nodeBlob('{"shortcut":"a","text":"b"}')],
      ["entries without texts", nodeBlob('[{"shortcut":"a"},{"shortcut":1,"text":"b"},"c",null]')],
    ])("gives the empty list for %s", async (_, blob) => {
      await putBlob(blob);
      expect(await loadQuickReplies()).toEqual([]);
    });

    it("reports an unreadable list as a failure to the editor, and a missing history key", async () => {
      await putBlob(nodeBlob("[]", new Uint8Array(32).fill(1)));
      await expect(readQuickReplies()).rejects.toThrow();
      vaultRead.contents = emptyContents();
      await expect(readQuickReplies()).rejects.toThrow("no history key");
      expect(await loadQuickReplies()).toEqual([]);
      await expect(saveQuickReplies([{ shortcut: "a", text: "b" }])).rejects.toThrow("no history key");
    });

    it("saves the normalised list sealed, none of it in the clear, and the empty list as the empty blob", async () => {
      const sixty = Array.from({ length: 60 }, (_, index) => ({ shortcut: `s${index}`, text: `t${index}` }));
      await saveQuickReplies([{ shortcut: "  /Hours ", text: ` ${"x".repeat(1200)} ` }, { shortcut: "none", text: "  " }, ...sixty]);
      const blob = await storedBlob();
      expect(atob(blob.replace(/-/g, "+").replace(/_/g, "/"))).not.toContain("Hours");
      const saved = await loadQuickReplies();
      expect(saved).toHaveLength(50);
      expect(saved[0]).toEqual({ shortcut: "Hours", text: "x".repeat(1000) });
      expect(saved[49]).toEqual({ shortcut: "s48", text: "t48" });
      await saveQuickReplies([{ shortcut: "/", text: "only a slash" }]);
      expect(await storedBlob()).toBe("");
    });

    it("shares one load between callers until a save drops it", async () => {
      await putBlob(nodeBlob('[{"shortcut":"a","text":"b"}]'));
      const [first, second] = await Promise.all([quickReplies(), quickReplies()]);
      expect(first).toBe(second);
      expect(await quickReplies()).toBe(first);
      expect(local.service.sent.filter((request) => request.method === "GET")).toHaveLength(1);
      await saveQuickReplies([]);
      expect(await quickReplies()).toEqual([]);
    });
  });

  describe("cards", () => {
    it("keeps a read for a minute, a 404 as null, and asks again after a failure", async () => {
      vi.useFakeTimers({ toFake: ["Date"] });
      try {
        vi.setSystemTime(new Date("2026-03-02T10:00:00Z"));
        const bob = await local.service.account("bob");
        expect(await fetchBusinessCard(bob.userId)).toBeNull();
        vi.setSystemTime(Date.now() + BUSINESS_CARD_CACHE_TIME - 1);
        expect(await fetchBusinessCard(bob.userId)).toBeNull();
        expect(cardReads(bob.userId)).toBe(1);
        await local.service.call("POST", "/test/business", { userId: bob.userId, card: { intro: "Hi", hours: "none" } });
        vi.setSystemTime(Date.now() + 1);
        expect(await fetchBusinessCard(bob.userId)).toEqual({ hours: [], timezone: "UTC", intro: "Hi" });
        expect(cardReads(bob.userId)).toBe(2);

        const carol = await local.service.account("carol");
        await local.service.call("POST", "/test/faults", { path: `/v1/business/${carol.userId}`, status: 500 });
        await expect(fetchBusinessCard(carol.userId)).rejects.toThrow();
        expect(await fetchBusinessCard(carol.userId)).toBeNull();
        expect(cardReads(carol.userId)).toBe(2);
      } finally {
        vi.useRealTimers();
      }
    });

    it("shares a pending read, and own writes leave the cache alone", async () => {
      const [first, second] = await Promise.all([fetchBusinessCard(alice.userId), fetchBusinessCard(alice.userId)]);
      expect(first).toBeNull();
      expect(second).toBeNull();
      const card = { hours: [{ day: 1, open: "09:00", close: "12:00" }], timezone: "Europe/Berlin", intro: "Hello" };
      expect(await saveBusinessCard(card)).toEqual(card);
      expect(await fetchOwnBusinessCard()).toEqual({ card });
      expect(await fetchBusinessCard(alice.userId)).toBeNull();
      expect(cardReads(alice.userId)).toBe(1);
    });
  });
});

describe("the composer's rule", () => {
  const replies = [
    { shortcut: "Hours", text: "9 to 6" },
    { shortcut: "hello", text: "Hi!" },
    { shortcut: "straße", text: "Main St" },
  ];
  it.each([
    ["/", ["Hours", "hello", "straße"]],
    ["/h", ["Hours", "hello"]],
    ["/HO", ["Hours"]],
    ["/stra", ["straße"]],
    ["/h i", []],
    ["h", []],
    ["/x", []],
  ])("%s", (text, shortcuts) => {
    expect(matchQuickReplies(replies, text).map((reply) => reply.shortcut)).toEqual(shortcuts);
  });

  it("offers at most 8 and nothing without replies", () => {
    expect(matchQuickReplies(Array.from({ length: 9 }, (_, n) => ({ shortcut: `a${n}`, text: "t" })), "/a")).toHaveLength(8);
    expect(matchQuickReplies([], "/")).toEqual([]);
  });

  it("normalises without touching a well-formed list", () => {
    expect(normaliseQuickReplies([{ shortcut: "a", text: "b" }])).toEqual([{ shortcut: "a", text: "b" }]);
    expect(normaliseQuickReplies([{ shortcut: "//x", text: "b" }, { shortcut: "y".repeat(40), text: "c" }])).toEqual([
      { shortcut: "/x", text: "b" },
      { shortcut: "y".repeat(32), text: "c" },
    ]);
  });
});
