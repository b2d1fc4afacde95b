import { describe, expect, it } from "vitest";
import type { MessageEntry } from "../message";
import { GROUP_GAP_MS, threadRows, threadRowsAgain } from "./thread-rows";

const DAY = 86_400_000;
const START = new Date(2026, 2, 3, 9, 0).getTime();
const text = (id: string, at: number, from = "ann"): MessageEntry => ({ messageId: id, chatId: "c", from, at, text: id });

describe("thread rows made again after a change", () => {
  const start = [text("a", START), text("b", START + 1000), text("c", START + 2000, "bob")];
  it.each([
    ["a message in the same group", (m: MessageEntry[]) => [...m, text("d", START + 3000, "bob")], null, true],
    ["messages from someone else", (m: MessageEntry[]) => [...m, text("d", START + 3000), text("e", START + 4000, "bob")], null, true],
    ["a message after the group's gap", (m: MessageEntry[]) => [...m, text("d", START + 2000 + GROUP_GAP_MS, "bob")], null, true],
    ["a message on the next day", (m: MessageEntry[]) => [...m, text("d", START + DAY, "bob")], null, true],
    ["the unread message", (m: MessageEntry[]) => [...m, text("d", START + 3000, "bob")], "d", false],
    ["a message replaced", (m: MessageEntry[]) => [m[0]!, { ...m[1]!, text: "new" }, m[2]!], null, false],
    ["a message removed", (m: MessageEntry[]) => m.slice(1), null, false],
    ["nothing", (m: MessageEntry[]) => [...m], null, true],
  ])("%s gives what a whole pass gives", (_case, change, unreadId, reused) => {
    const memory = threadRowsAgain(null, start, null);
    const after = change(start);
    const again = threadRowsAgain(memory, after, unreadId);
    expect(again.rows).toEqual(threadRows(after, unreadId));
    expect(again.rows[0] === memory.rows[0]).toBe(reused);
  });

  it("keeps one separator a day while messages arrive one by one over two days", () => {
    let memory = threadRowsAgain(null, [text("a", START)], null);
    for (const next of [text("b", START + DAY), text("c", START + DAY + 1, "bob")]) {
      memory = threadRowsAgain(memory, [...memory.messages, next], null);
    }
    expect(memory.rows.map((row) => row.key)).toEqual(["d-a", "a", "d-b", "b", "c"]);
    expect(memory.rows).toEqual(threadRows(memory.messages, null));
  });
});
