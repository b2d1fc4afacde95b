import { describe, expect, test, vi } from "vitest";
import type { EmojiRef } from "../message";
import type { PrivacySummary } from "../session/privacy-summary";
import { draftOf, withDraft } from "./drafts";
import { forwardsAllowed } from "./forwards-allowed";
import { pickEmoji } from "./pick-emoji";

const PACK = "6f1c1a34-8c9f-4b8e-9a51-0d3e2b7c4a10";
const ref = (c: string, k?: string): EmojiRef => ({ c, p: PACK, i: PACK, ...(k !== undefined ? { k } : {}) });
const KEY = "A".repeat(43);

describe("pickEmoji", () => {
  test("keeps used codes once, in list order; a persona chat drops pack-keyed ones", () => {
    const list = [ref("owl"), ref("cat", KEY), ref("owl"), ref("dog"), ref("fox")];
    expect(pickEmoji({ as: null }, "hi :owl: :cat: :fox: owl", list)).toEqual([ref("owl"), ref("cat", KEY), ref("fox")]);
    expect(pickEmoji({ as: "persona-1" }, "hi :owl: :cat:", list)).toEqual([ref("owl")]);
  });

  test("stops at 30", () => {
    const codes = Array.from({ length: 35 }, (_, n) => `e${String(n).padStart(2, "0")}`);
    const text = codes.map((code) => `:${code}:`).join(" ");
    expect(pickEmoji({ as: null }, text, codes.map((code) => ref(code)))).toHaveLength(30);
  });
});

describe("forwardsAllowed", () => {
  const summary = (forwards: PrivacySummary["forwards"]) => () => ({ readReceipts: true, typingIndicators: true, forwards });
  const peer = { id: "u-peer", username: "peer", badges: {} };

  test.each([
    [{ as: null, peer }, "everyone", true, true],
    [{ as: null, peer }, "connections", true, true],
    [{ as: null, peer }, "connections", false, false],
    [{ as: null, peer: null }, "connections", true, false],
    [{ as: null, peer }, "nobody", true, false],
    [{ as: "persona-1", peer }, "everyone", true, false],
  ] as const)("%o with %s (connected %s) → %s", async (chat, forwards, connected, allowed) => {
    expect(await forwardsAllowed(chat, async () => connected, summary(forwards))).toBe(allowed);
  });

  test("a failing relationship lookup counts as not connected", async () => {
    const lookup = vi.fn(async () => {
      throw new TypeError("offline");
    });
    expect(await forwardsAllowed({ as: null, peer }, lookup, summary("connections"))).toBe(false);
    expect(lookup).toHaveBeenCalledWith("u-peer");
  });
});

describe("drafts", () => {
  test("stored untrimmed and cut to 4096; a blank text removes the chat's draft", () => {
    const drafts = withDraft({ other: "kept" }, "c1", "  hello ");
    expect(drafts).toEqual({ other: "kept", c1: "  hello " });
    expect(withDraft(drafts, "c1", " \n ")).toEqual({ other: "kept" });
    expect(withDraft({}, "c1", "x".repeat(5000)).c1).toHaveLength(4096);
    expect(draftOf(drafts, "c1")).toBe("  hello ");
    expect(draftOf(drafts, "nope")).toBe("");
  });
});
