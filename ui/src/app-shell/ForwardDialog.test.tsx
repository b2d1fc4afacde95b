import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { Chat } from "../engine/chat";
import type { MessageEntry } from "../message";
import { ForwardDialog } from "./ForwardDialog";
import { testChat, testEntry } from "./testing";

vi.mock("../profiles/peer-profiles", async (original) => ({
  ...(await original<object>()),
  peerProfile: async () => ({ first: "", last: "", name: "", bio: "" }),
}));

const chats = [testChat("s", { kind: "self", peer: null }), testChat("a", { peer: { id: "u1", username: "maya", badges: {} } }), testChat("b")];

function open(entry: MessageEntry, authorName: string | null = "Sam Reed") {
  const onPick = vi.fn((_chat: Chat, _name: string | null) => undefined);
  const onClose = vi.fn();
  render(<ForwardDialog entry={entry} authorName={authorName} chats={chats} onPick={onPick} onClose={onClose} />);
  return { onPick, onClose };
}
const rowNamed = (name: string) => screen.getByText(name).closest("button")!;

describe("ForwardDialog", () => {
  it("lists every chat in server order", () => {
    open(testEntry("a", "m1", 1));
    const rows = screen.getAllByRole("listitem").map((row) => row.querySelector(".tw-chat-row-name")!.textContent);
    expect(rows).toEqual(["Saved Messages", "@maya", "@user_b"]);
  });

  it.each([
    ["a forward: its own sender name", testEntry("a", "m1", 1, { fwd: true, fwdName: "Lena" }), "Sam Reed", "Lena"],
    ["a forward without a name", testEntry("a", "m1", 1, { fwd: true }), "Sam Reed", null],
    ["an entry whose author allows it", testEntry("a", "m1", 1, { fa: true }), "Sam Reed", "Sam Reed"],
    ["someone else's entry", testEntry("a", "m1", 1), "Sam Reed", null],
  ])("%s", (_case, entry, author, sender) => {
    const { onPick } = open(entry, author);
    const box = screen.queryByRole("checkbox") as HTMLInputElement | null;
    expect(box === null).toBe(sender === null);
    if (sender !== null) {
      expect(box!.checked).toBe(true);
      expect(screen.getByText(`Show sender (\u2068${sender}\u2069)`)).toBeTruthy();
    }
    fireEvent.click(rowNamed("@maya"));
    expect(onPick).toHaveBeenCalledWith(chats[1], sender);
  });

  it("an unticked box picks without the name, ticked again with it", () => {
    const { onPick } = open(testEntry("a", "m1", 1, { fa: true }));
    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(rowNamed("@user_b"));
    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(rowNamed("Saved Messages"));
    expect(onPick.mock.calls).toEqual([
      [chats[2], null],
      [chats[0], "Sam Reed"],
    ]);
  });

  it("Cancel, Escape and a click outside close it", () => {
    const { onClose } = open(testEntry("a", "m1", 1));
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    fireEvent.keyDown(document, { key: "Escape" });
    fireEvent.mouseDown(document.querySelector(".tw-dialog-scrim")!);
    fireEvent.mouseDown(screen.getByRole("dialog"));
    expect(onClose).toHaveBeenCalledTimes(3);
  });
});
