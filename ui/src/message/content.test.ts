import { describe, expect, test } from "vitest";
import { encodeContent, parseContent, type MessageContent } from "./content";
import { QUICK_REACTIONS } from "./fields";

const ID = "0b7c2f0e-5a1d-4c3e-9f6a-2d8e1b4c7a90";
const OTHER = "1c8d3a1f-6b2e-4d4f-8a7b-3e9f2c5d8b01";
const KEY = "A".repeat(43);
const encoder = new TextEncoder();

const bytesOf = (record: unknown) => encoder.encode(JSON.stringify(record));
const parse = (record: Record<string, unknown>) => parseContent(bytesOf({ v: 1, id: ID, at: 1000, ...record }), ID);
const file = (extra: Record<string, unknown> = {}) => ({
  fileId: OTHER,
  key: KEY,
  kind: "image/png",
  name: "cat.png",
  size: 10,
  ...extra,
});
const ref = (c: string, extra: Record<string, unknown> = {}) => ({ c, p: ID, i: OTHER, ...extra });
const unknown = { v: 1, id: ID, t: "unknown", at: 1000 };

describe("the head", () => {
  test.each<[string, Record<string, unknown>, string]>([
    ["another id", { id: OTHER }, ID],
    ["v 2", { v: 2 }, ID],
    ["no at", { at: undefined }, ID],
    ["at as text", { at: "1000" }, ID],
    ["a negative at", { at: -1 }, ID],
    ["a fractional at", { at: 1.5 }, ID],
    ["an unsafe at", { at: 2 ** 53 }, ID],
  ])("%s fails as mismatched", (_, change, messageId) => {
    const record = { v: 1, id: ID, t: "text", text: "hi", at: 1000, ...change };
    expect(() => parseContent(bytesOf(record), messageId)).toThrow("message: unknown or mismatched content");
  });

  test("a record that is not an object fails as mismatched; bad JSON or UTF-8 passes the platform's error", () => {
    expect(() => parseContent(bytesOf([1]), ID)).toThrow("message: unknown or mismatched content");
    expect(() => parseContent(encoder.encode("{"), ID)).toThrow(SyntaxError);
    expect(() => parseContent(new Uint8Array([0x7b, 0xff, 0x7d]), ID)).toThrow(TypeError);
  });

  test.each<[string, Record<string, unknown>, MessageContent | string]>([
    ["a text of 4097", { t: "text", text: "x".repeat(4097) }, unknown as MessageContent],
    ["a text with exp as text", { t: "text", text: "hi", exp: "5" }, unknown as MessageContent],
    ["a text with a negative exp", { t: "text", text: "hi", exp: -5 }, unknown as MessageContent],
    ["a receipt without a numeric upTo", { t: "receipt", upTo: "3" }, unknown as MessageContent],
    ["a receipt with a fractional upTo", { t: "receipt", upTo: 3.5 }, unknown as MessageContent],
    ["a kind of 32", { t: "k".repeat(32) }, unknown as MessageContent],
    ["a kind of 33", { t: "k".repeat(33) }, "message: unknown content"],
    ["no kind", {}, "message: unknown content"],
  ])("%s", (_, record, expected) => {
    if (typeof expected === "string") expect(() => parse(record)).toThrow(expected);
    else expect(parse(record)).toEqual(expected);
  });
});

describe("text", () => {
  test("keeps the known fields and drops the rest; text is kept as sent", () => {
    const content = parse({
      t: "text",
      text: "  hi ",
      exp: 5000,
      fwd: true,
      fwdName: "  Ann  ",
      silent: true,
      fa: true,
      extra: 1,
      emoji: [ref("wave")],
      reply: { id: OTHER, from: "u", text: "q" },
    });
    expect(content).toEqual({
      v: 1,
      id: ID,
      t: "text",
      text: "  hi ",
      at: 1000,
      exp: 5000,
      reply: { id: OTHER, from: "u", text: "q" },
      fwd: true,
      fwdName: "Ann",
      silent: true,
      fa: true,
      emoji: [{ c: "wave", p: ID, i: OTHER }],
    });
    expect(JSON.parse(new TextDecoder().decode(encodeContent(content)))).toEqual(content);
  });

  test.each<[string, Record<string, unknown>, string]>([
    ["empty text without files", { text: "" }, "message: empty"],
    ["empty text with an empty list", { text: "", files: [] }, "message: empty"],
    ["eleven files", { files: Array.from({ length: 11 }, () => file()) }, "message: bad attachments"],
    ["files not a list", { files: {} }, "message: bad attachments"],
    ["size 0", { files: [file({ size: 0 })] }, "message: bad attachment"],
    ["size 2^32 + 1", { files: [file({ size: 2 ** 32 + 1 })] }, "message: bad attachment"],
    ["a fractional size", { files: [file({ size: 1.5 })] }, "message: bad attachment"],
    ["an upper-case file id", { files: [file({ fileId: OTHER.toUpperCase() })] }, "message: bad attachment"],
    ["a short key", { files: [file({ key: "A".repeat(42) })] }, "message: bad attachment"],
    ["another kind", { files: [file({ kind: "image/gif" })] }, "message: bad attachment"],
    ["no name", { files: [file({ name: 3 })] }, "message: bad attachment"],
    ["a quote author of 65", { reply: { id: OTHER, from: "u".repeat(65), text: "q" } }, "message: bad reply"],
    ["a quote without text", { reply: { id: OTHER, from: "u" } }, "message: bad reply"],
    ["a quote of null", { reply: null }, "message: bad reply"],
    ["31 emoji", { emoji: Array.from({ length: 31 }, () => ref("wave")) }, "message: bad emoji"],
    ["an emoji code of 1", { emoji: [ref("w")] }, "message: bad emoji"],
    ["an emoji with a bad pack key", { emoji: [ref("wave", { k: "short" })] }, "message: bad emoji"],
  ])("%s fails", (_, record, error) => {
    expect(() => parse({ t: "text", text: "hi", ...record })).toThrow(error);
  });

  test("attachments: sizes at the limits, pixel sizes both or neither, image-only flags, cleaned names", () => {
    const content = parse({
      t: "text",
      text: "",
      files: [
        file({ size: 2 ** 32, w: 8192, h: 8192, spoiler: true, once: true, extra: 1 }),
        file({ w: 8192, h: 8193 }),
        file({ w: 10 }),
        file({ w: 1.5, h: 2 }),
        file({ kind: "application/pdf", name: "../report.exe", once: true, spoiler: true, w: 5, h: 5 }),
      ],
    });
    expect(content).toMatchObject({ t: "text", text: "" });
    const files = (content as { files: unknown[] }).files;
    expect(files).toEqual([
      { fileId: OTHER, key: KEY, kind: "image/png", name: "cat.png", size: 2 ** 32, w: 8192, h: 8192, spoiler: true, once: true },
      { fileId: OTHER, key: KEY, kind: "image/png", name: "cat.png", size: 10 },
      { fileId: OTHER, key: KEY, kind: "image/png", name: "cat.png", size: 10 },
      { fileId: OTHER, key: KEY, kind: "image/png", name: "cat.png", size: 10 },
      { fileId: OTHER, key: KEY, kind: "application/pdf", name: "report.pdf", size: 10, w: 5, h: 5 },
    ]);
  });

  test("quotes are cut to 200, or 1024 as a part; forward names need fwd, a text and at most 130", () => {
    const quote = "q".repeat(1500);
    expect(parse({ t: "text", text: "a", reply: { id: OTHER, from: "u", text: quote } })).toMatchObject({
      reply: { text: "q".repeat(200) },
    });
    expect(parse({ t: "text", text: "a", reply: { id: OTHER, from: "u", text: quote, part: true } })).toMatchObject({
      reply: { text: "q".repeat(1024), part: true },
    });
    const named = (fwd: unknown, fwdName: unknown) => {
      const content = parse({ t: "text", text: "a", fwd, fwdName }) as { fwd?: true; fwdName?: string };
      return [content.fwd, content.fwdName];
    };
    expect(named(true, " Ann ")).toEqual([true, "Ann"]);
    expect(named(true, ` ${"n".repeat(129)}`)).toEqual([true, "n".repeat(129)]);
    expect(named(true, ` ${"n".repeat(130)}`)).toEqual([true, undefined]);
    expect(named(true, "   ")).toEqual([true, undefined]);
    expect(named(undefined, "Ann")).toEqual([undefined, undefined]);
    expect(named("yes", "Ann")).toEqual([undefined, undefined]);
  });
});

describe("receipts", () => {
  test("kind reads as read unless exactly delivered; chat by its pattern", () => {
    expect(parse({ t: "receipt", upTo: 0, kind: "delivered", chat: ID })).toEqual({
      v: 1,
      id: ID,
      t: "receipt",
      upTo: 0,
      at: 1000,
      kind: "delivered",
      chat: ID,
    });
    expect(parse({ t: "receipt", upTo: 7, kind: "Delivered", chat: ID.toUpperCase() })).toEqual({
      v: 1,
      id: ID,
      t: "receipt",
      upTo: 7,
      at: 1000,
      kind: "read",
    });
  });

  test("profiles keep the first 5000 entries; failing entries are dropped", () => {
    const profiles: Record<string, unknown> = {};
    for (let n = 0; n < 6000; n += 1) profiles[`00000000-0000-4000-8000-${n.toString().padStart(12, "0")}`] = { name: KEY };
    const kept = (parse({ t: "receipt", upTo: 1, profiles }) as { profiles: Record<string, unknown> }).profiles;
    expect(Object.keys(kept)).toHaveLength(5000);
    expect(Object.keys(kept).at(-1)).toBe("00000000-0000-4000-8000-000000004999");

    const mixed = parse({
      t: "receipt",
      upTo: 1,
      profiles: { [ID]: 5, [OTHER]: { bio: KEY, name: "short", extra: KEY }, "not-a-uuid": { name: KEY } },
    });
    expect(mixed).toMatchObject({ profiles: { [OTHER]: { bio: KEY } } });
    expect(Object.keys((mixed as { profiles: object }).profiles)).toEqual([OTHER]);
  });
});

describe("changes", () => {
  const op = (change: Record<string, unknown>, extra: Record<string, unknown> = {}) =>
    parse({ t: "op", op: { target: OTHER, ...change }, ...extra });

  test.each<[string, Record<string, unknown>, unknown]>([
    ["an edit", { kind: "edit", text: "new", emoji: [] }, { kind: "edit", target: OTHER, text: "new" }],
    ["an edit with emoji", { kind: "edit", text: "new", emoji: [ref("wave")] }, { kind: "edit", target: OTHER, text: "new", emoji: [ref("wave")] }],
    ["a quick reaction keeps no ref", { kind: "react", emoji: "\u2764\uFE0F", on: true, ref: ref("x1") }, { kind: "react", target: OTHER, emoji: "\u2764\uFE0F", on: true }],
    ["a custom reaction", { kind: "react", emoji: ":wave:", on: false, ref: ref("wave") }, { kind: "react", target: OTHER, emoji: ":wave:", on: false, ref: ref("wave") }],
    ["a pin", { kind: "pin", on: true, text: "x" }, { kind: "pin", target: OTHER, on: true }],
  ])("%s", (_, change, expected) => {
    expect(op(change)).toEqual({ v: 1, id: ID, t: "op", op: expected, at: 1000 });
  });

  test.each<[string, Record<string, unknown>, string]>([
    ["an edit with empty text", { kind: "edit", text: "" }, "message: bad change"],
    ["an edit of 4097", { kind: "edit", text: "x".repeat(4097) }, "message: bad change"],
    ["an upper-case target", { kind: "pin", on: true, target: OTHER.toUpperCase() }, "message: bad change"],
    ["a reaction not in the quick list", { kind: "react", emoji: "\u{1F600}", on: true }, "message: bad change"],
    ["a heart without its variation selector", { kind: "react", emoji: "\u2764", on: true }, "message: bad change"],
    ["a reaction without on", { kind: "react", emoji: "\u{1F44D}" }, "message: bad change"],
    ["a custom reaction naming another code", { kind: "react", emoji: ":wave:", on: true, ref: ref("smile") }, "message: bad emoji"],
    ["a custom reaction without ref", { kind: "react", emoji: ":wave:", on: true }, "message: bad emoji"],
    ["a pin with on as text", { kind: "pin", on: "true" }, "message: bad change"],
    ["another kind", { kind: "delete" }, "message: bad change"],
  ])("%s fails", (_, change, error) => {
    expect(() => op(change)).toThrow(error);
  });

  test("an op keeps exp only by the integer rule; a missing op fails", () => {
    expect(op({ kind: "pin", on: false }, { exp: 9 })).toMatchObject({ exp: 9 });
    expect(op({ kind: "pin", on: false }, { exp: 9.5 })).not.toHaveProperty("exp");
    expect(() => parse({ t: "op" })).toThrow("message: bad change");
  });

  test("QUICK_REACTIONS holds the six code point sequences in order", () => {
    expect(QUICK_REACTIONS.map((emoji) => [...emoji].map((c) => c.codePointAt(0)!.toString(16)))).toEqual([
      ["1f44d"],
      ["2764", "fe0f"],
      ["1f602"],
      ["1f62e"],
      ["1f622"],
      ["1f64f"],
    ]);
  });
});

describe("profile keys", () => {
  test("keeps key texts and a whole photo only; an empty result is valid; a non-object fails", () => {
    expect(parse({ t: "profile", keys: { name: KEY, bio: 5, photo: { id: OTHER, key: KEY }, x: 1 } })).toEqual({
      v: 1,
      id: ID,
      t: "profile",
      keys: { name: KEY, photo: { id: OTHER, key: KEY } },
      at: 1000,
    });
    expect(parse({ t: "profile", keys: { photo: { id: OTHER } } })).toMatchObject({ keys: {} });
    for (const keys of [null, "x", [KEY], undefined]) {
      expect(() => parse({ t: "profile", keys })).toThrow("message: bad profile keys");
    }
  });
});
