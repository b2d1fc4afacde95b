import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { EmojiRef } from "../message";
import type { RunAction } from "./EmojiPacksPane";
import { PackItemRow } from "./PackItemRow";
import type { EmojiPack } from "./packs";

const calls = vi.hoisted(() => [] as unknown[][]);
vi.mock("./packs", () => ({
  renameEmoji: async (...args: unknown[]) => calls.push(["renameEmoji", ...args]),
  removeEmoji: async (...args: unknown[]) => calls.push(["removeEmoji", ...args]),
}));
vi.mock("./CustomEmoji", () => ({ CustomEmoji: ({ refData }: { refData: EmojiRef }) => <i>{refData.c}</i> }));

const pack: EmojiPack = {
  id: "p",
  title: "Cats",
  own: true,
  official: false,
  reserved: false,
  blocked: false,
  version: 1,
  items: [{ id: "i1", name: "cat", ref: { c: "cat", p: "p", i: "i1" } }],
};

describe("an own pack's emoji row", () => {
  it("saves the cleaned name on leaving the field, puts back a too short one, ignores an unchanged one, and removes", async () => {
    const successes: string[] = [];
    const run: RunAction = (action, success) => void action().then(() => successes.push(success));
    render(<PackItemRow pack={pack} item={pack.items[0]!} busy={false} run={run} />);
    const field = screen.getByLabelText("Name of :cat:") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "c" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(field.value).toBe("cat");
    fireEvent.change(field, { target: { value: "CAT!" } });
    fireEvent.blur(field);
    expect(field.value).toBe("cat");
    expect(calls).toEqual([]);
    fireEvent.change(field, { target: { value: "Cool Cat" } });
    fireEvent.blur(field);
    expect(field.value).toBe("coolcat");
    fireEvent.click(screen.getByRole("button", { name: "Remove :cat:" }));
    await vi.waitFor(() => expect(successes).toEqual(["Saved.", "Removed."]));
    expect(calls).toEqual([
      ["renameEmoji", pack, "i1", "coolcat"],
      ["removeEmoji", pack, "i1"],
    ]);
  });
});
