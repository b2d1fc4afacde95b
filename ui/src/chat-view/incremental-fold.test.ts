import { describe, expect, it } from "vitest";
import { foldEntries, type MessageEntry } from "../message";
import { foldAgain, messagesById } from "./incremental-fold";

const text = (id: string, at: number): MessageEntry => ({ messageId: id, chatId: "c", from: "a", at, text: `text ${id}` });
const op = (id: string, at: number, target: string): MessageEntry => ({
  messageId: id,
  chatId: "c",
  from: "b",
  at,
  text: "",
  op: { kind: "react", target, emoji: "👍", on: true },
});

describe("folding again after a change", () => {
  const start = [text("a", 1), text("b", 2), op("r", 3, "a")];
  it.each([
    ["texts appended after the newest", (before: MessageEntry[]) => [...before, text("c", 4), text("d", 4)], true],
    ["a change appended", (before: MessageEntry[]) => [...before, op("r2", 5, "b")], false],
    ["a text older than the newest", (before: MessageEntry[]) => [...before, text("old", 0)], false],
    ["an entry replaced", (before: MessageEntry[]) => [text("a", 1), { ...before[1]!, text: "changed" }, before[2]!], false],
    ["an entry removed", (before: MessageEntry[]) => before.slice(1), false],
  ])("%s gives what a whole fold gives", (_, change, reused) => {
    const memory = foldAgain(null, start);
    const after = change(start);
    const again = foldAgain(memory, after);
    expect(again.folded).toEqual(foldEntries(after));
    expect(again.folded.messages[0] === memory.folded.messages[0]).toBe(reused);
    expect(again.byId).toEqual(messagesById(again.folded.messages));
    const first = again.folded.messages[0]!;
    expect(again.byId.get(first.messageId)).toBe(first);
  });

  it("never hands out the source entries themselves", () => {
    const appended = text("c", 9);
    const again = foldAgain(foldAgain(null, start), [...start, appended]);
    expect(again.folded.messages.at(-1)).not.toBe(appended);
  });
});
