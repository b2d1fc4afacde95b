import { describe, expect, test } from "vitest";
import type { MessageEntry } from "./entry";
import type { Change } from "./fields";
import { foldEntries } from "./fold";

const CHAT = "00000000-0000-4000-8000-00000000c0de";
const THUMBS = "\u{1F44D}";
const HEART = "\u2764\uFE0F";
const LAUGH = "\u{1F602}";
let next = 0;
const message = (id: string, from: string, at: number, text = id): MessageEntry => ({ messageId: id, chatId: CHAT, from, at, text });
const change = (from: string, at: number, op: Change): MessageEntry => ({ messageId: `op${(next += 1)}`, chatId: CHAT, from, at, text: "", op });
const react = (from: string, at: number, target: string, emoji: string, on = true) => change(from, at, { kind: "react", target, emoji, on });

describe("foldEntries", () => {
  test("edits apply only from the author; the later edit wins and sets edited; emoji follow the edit", () => {
    const wave = { c: "wave", p: CHAT, i: CHAT };
    const { messages } = foldEntries([
      { ...message("x", "ann", 1), emoji: [wave] },
      change("bob", 2, { kind: "edit", target: "x", text: "by bob" }),
      change("ann", 4, { kind: "edit", target: "x", text: "second" }),
      change("ann", 3, { kind: "edit", target: "x", text: "first", emoji: [wave] }),
    ]);
    expect(messages).toEqual([{ messageId: "x", chatId: CHAT, from: "ann", at: 1, text: "second", edited: 4 }]);
  });

  test("a change sorting before its target, or without one, is dropped; the input is not changed", () => {
    const input = [message("x", "ann", 5), change("ann", 4, { kind: "edit", target: "x", text: "early" }), react("bob", 6, "nope", HEART)];
    const copy = structuredClone(input);
    const { messages } = foldEntries(input);
    expect(messages).toEqual([message("x", "ann", 5)]);
    expect(input).toEqual(copy);
  });

  test.each<[string, MessageEntry[], Record<string, string[]> | undefined]>([
    ["a new reaction replaces the user's earlier one", [react("ann", 2, "x", THUMBS), react("ann", 3, "x", HEART)], { [HEART]: ["ann"] }],
    ["taking back any reaction removes the user's", [react("ann", 2, "x", HEART), react("ann", 3, "x", LAUGH, false)], undefined],
    [
      "reactors keep their order; new emoji go last",
      [react("ann", 2, "x", HEART), react("bob", 3, "x", THUMBS), react("cat", 4, "x", HEART)],
      { [HEART]: ["ann", "cat"], [THUMBS]: ["bob"] },
    ],
  ])("%s", (_, reactions, expected) => {
    const [folded] = foldEntries([message("x", "ann", 1), ...reactions]).messages;
    expect(folded?.reactions).toEqual(expected);
    if (expected) expect(Object.keys(folded!.reactions!)).toEqual(Object.keys(expected));
  });

  test("a custom reaction sets its reference", () => {
    const ref = { c: "wave", p: CHAT, i: CHAT };
    const [folded] = foldEntries([
      message("x", "ann", 1),
      change("bob", 2, { kind: "react", target: "x", emoji: ":wave:", on: true, ref }),
    ]).messages;
    expect(folded).toMatchObject({ reactions: { ":wave:": ["bob"] }, reactionRefs: { ":wave:": ref } });
  });

  test("pinning again moves to the end; unpinning works for unknown targets; equal times keep their order", () => {
    const pin = (at: number, target: string, on = true) => change("ann", at, { kind: "pin", target, on });
    const { pinned, messages } = foldEntries([
      message("x", "ann", 1),
      message("y", "bob", 1),
      pin(2, "x"),
      pin(3, "y"),
      pin(4, "x"),
      pin(5, "ghost"),
      pin(6, "ghost", false),
    ]);
    expect(pinned).toEqual(["y", "x"]);
    expect(messages.map((m) => m.messageId)).toEqual(["x", "y"]);
    expect(foldEntries([message("x", "ann", 1), pin(2, "x"), pin(3, "x", false)]).pinned).toEqual([]);
  });
});
