import { beforeEach, describe, expect, it, vi } from "vitest";
import type { MessageEntry } from "../message";
import { ARCHIVE_MAX_PAGES, ARCHIVE_PAGE, archivePage, forgetSearchCache, searchMessages, wholeArchive } from "./archive-read";
import { raiseEngineEvent } from "./events";

/** Each chat's archive as the service holds it, oldest first; every page read is counted. */
const service = vi.hoisted(() => ({
  archives: new Map<string, MessageEntry[]>(),
  reads: [] as string[],
  failing: new Set<string>(),
  /** Message ids whose sealed blob the service hands out damaged. */
  damaged: new Set<string>(),
}));

vi.mock("./identities", async (original) => ({
  ...(await original<object>()),
  mainIdentity: () => ({ vault: { read: async () => ({ historyKey: new Uint8Array(32) }) } }),
  identityOfChat: () => ({}),
  chatPersona: () => null,
}));
vi.mock("./archive-queue", () => ({ uploadArchive: async () => undefined }));
vi.mock("./message-cache", () => ({ writeChatCache: async () => undefined }));
vi.mock("./attachment-owners", () => ({ recordAttachmentOwners: () => undefined }));
vi.mock("../message", async (original) => ({
  ...(await original<object>()),
  openArchiveEntry: async (_key: Uint8Array, _chatId: string, _id: string, blob: Uint8Array) => JSON.parse(new TextDecoder().decode(blob)),
}));
vi.mock("./requests", async () => {
  const { base64url } = await import("../codec/base64");
  type Query = { chatId: string; limit: number; before?: string };
  const api = {
    GET: async (_path: string, { params: { query } }: { params: { query: Query } }) => {
      service.reads.push(query.chatId);
      if (service.failing.has(query.chatId)) throw new Error("offline");
      const all = service.archives.get(query.chatId) ?? [];
      const end = query.before === undefined ? all.length : Number(query.before);
      const start = Math.max(0, end - query.limit);
      const sealed = (entry: MessageEntry) => (service.damaged.has(entry.messageId) ? Uint8Array.of(1, 2, 3) : new TextEncoder().encode(JSON.stringify(entry)));
      const entries = all.slice(start, end).reverse().map((entry) => ({ messageId: entry.messageId, blob: base64url.encode(sealed(entry)) }));
      return { data: { entries, nextCursor: start > 0 ? String(start) : null } };
    },
  };
  return { call: async (_identity: unknown, request: (client: typeof api) => Promise<{ data: unknown }>) => (await request(api)).data };
});

const entry = (chatId: string, n: number, text: string): MessageEntry => ({ messageId: `${chatId}-${n}`, chatId, from: "peer", at: 1_000 + n, text });
const ids = (found: MessageEntry[]) => found.map((hit) => hit.messageId);

beforeEach(() => {
  forgetSearchCache();
  service.archives.clear();
  service.reads.length = 0;
  service.failing.clear();
  service.damaged.clear();
});

describe("the archive's pages", () => {
  it("a page leaves out damaged entries and those whose auto-delete time has passed, oldest first", async () => {
    const now = Date.now();
    service.archives.set("c", [
      { ...entry("c", 1, "kept"), exp: now + 60_000 },
      entry("c", 2, "damaged"),
      { ...entry("c", 3, "expired"), exp: now - 1 },
      entry("c", 4, "kept too"),
    ]);
    service.damaged.add("c-2");
    expect((await archivePage("c")).entries.map((kept) => kept.text)).toEqual(["kept", "kept too"]);
  });

  it("the whole archive is read over at most 200 pages, even when the service offers more", async () => {
    const offered = ARCHIVE_PAGE * (ARCHIVE_MAX_PAGES + 3);
    service.archives.set("long", Array.from({ length: offered }, (_, n) => entry("long", n, "old")));
    const whole = await wholeArchive("long");
    expect(service.reads).toHaveLength(ARCHIVE_MAX_PAGES);
    expect(whole).toHaveLength(ARCHIVE_PAGE * ARCHIVE_MAX_PAGES);
    expect([whole[0]?.messageId, whole.at(-1)?.messageId]).toEqual([`long-${offered - whole.length}`, `long-${offered - 1}`]);
  });
});

describe("the message search's archive cache", () => {
  it("loads each chat's whole archive once, over every page, and answers newest first", async () => {
    service.archives.set("a", Array.from({ length: ARCHIVE_PAGE * 2 + 7 }, (_, n) => entry("a", n, n % 40 === 0 ? "find me" : "other")));
    service.archives.set("b", [entry("b", 500, "Find Me too")]);
    const chats = [{ id: "a" }, { id: "b" }];
    expect(ids(await searchMessages(chats, "find me"))).toEqual(["b-500", "a-80", "a-40", "a-0"]);
    const reads = service.reads.length;
    expect(reads).toBe(4);
    expect(ids(await searchMessages(chats, "find me", 2))).toEqual(["b-500", "a-80"]);
    expect(service.reads.length).toBe(reads);
  });

  it("is kept current by the engine's events: arrivals added once, revoked ones removed, a cleared chat emptied", async () => {
    service.archives.set("a", [entry("a", 1, "hello one"), entry("a", 2, "hello two")]);
    const chats = [{ id: "a" }];
    await searchMessages(chats, "hello");
    raiseEngineEvent("message", entry("a", 3, "hello three"));
    raiseEngineEvent("message", entry("a", 3, "hello three"));
    raiseEngineEvent("revoked", { chatId: "a", messageId: "a-1" });
    expect(ids(await searchMessages(chats, "hello"))).toEqual(["a-3", "a-2"]);
    raiseEngineEvent("cleared", { chatId: "a" });
    expect(await searchMessages(chats, "hello")).toEqual([]);
    expect(service.reads).toEqual(["a"]);
  });

  it("an event for a chat not yet searched loads nothing; the first search reads the archive then", async () => {
    service.archives.set("a", [entry("a", 1, "hello")]);
    raiseEngineEvent("message", entry("a", 2, "hello again"));
    expect(service.reads).toEqual([]);
    expect(ids(await searchMessages([{ id: "a" }], "hello"))).toEqual(["a-1"]);
  });

  it("a chat whose archive cannot be loaded counts as empty for the page's life", async () => {
    service.failing.add("a");
    service.archives.set("b", [entry("b", 1, "hello")]);
    expect(ids(await searchMessages([{ id: "a" }, { id: "b" }], "hello"))).toEqual(["b-1"]);
    service.failing.clear();
    service.archives.set("a", [entry("a", 1, "hello")]);
    expect(ids(await searchMessages([{ id: "a" }, { id: "b" }], "hello"))).toEqual(["b-1"]);
  });
});
