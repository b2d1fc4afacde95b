import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { ApiError } from "../api/api-error";
import type { Chat } from "../engine/chat";
import { NotInChatYet } from "../engine/errors";
import { openingFor, startErrorText, type ChatStarters } from "./open-by-username";
import { StartAsDialog } from "./StartAsDialog";
import { PERSONA, testChat } from "./testing";

describe("opening a chat by user name", () => {
  const chats = [
    testChat("a", { peer: { id: "u1", username: "Maya_L", badges: {} } }),
    testChat("p", { as: PERSONA, me: PERSONA, peer: { id: "u2", username: "sam", badges: {} } }),
    testChat("s", { kind: "self", peer: null }),
  ];

  it.each([
    ["maya_l", { kind: "existing", chatId: "a" }],
    ["  @MAYA_L ", { kind: "existing", chatId: "a" }],
    ["sam", { kind: "ask", username: "sam" }],
    ["@newbie", { kind: "ask", username: "newbie" }],
    ["ab", null],
    ["@@maya_l", null],
    ["no-dash", null],
    ["two words", null],
    ["x".repeat(33), null],
    ["", null],
  ])("%j → %j", (text, opening) => {
    expect(openingFor(text, chats)).toEqual(opening);
  });

  it.each([
    [new ApiError({ status: 404, code: "not_found", message: "Not found." }), "No one uses @sam."],
    [new ApiError({ status: 429, code: "rate_limited", message: "Slow down." }), "Slow down."],
    [new NotInChatYet(), "This device hasn’t been added to this chat yet."],
    [new Error("socket hang up"), "Could not start the chat."],
    ["thrown text", "Could not start the chat."],
  ])("error %#", (error, text) => {
    expect(startErrorText(error, "sam")).toBe(text);
  });
});

function held() {
  let settle: { done: (chat: Chat) => void; fail: (error: unknown) => void } | undefined;
  const run = vi.fn((_username: string) => new Promise<Chat>((done, fail) => (settle = { done, fail })));
  return { run, settle: () => settle! };
}

function Harness({ starters, onStarted }: { starters: ChatStarters; onStarted: (chat: Chat) => void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Find
      </button>
      {open && (
        <StartAsDialog
          username="sam"
          starters={starters}
          onStarted={(chat) => {
            setOpen(false);
            onStarted(chat);
          }}
          onCancel={() => setOpen(false)}
        />
      )}
    </>
  );
}

function openDialog() {
  const asMe = held();
  const anonymously = held();
  const onStarted = vi.fn();
  render(<Harness starters={{ asMe: asMe.run, anonymously: anonymously.run }} onStarted={onStarted} />);
  const opener = screen.getByRole("button", { name: "Find" });
  opener.focus();
  fireEvent.click(opener);
  return { asMe, anonymously, onStarted, opener };
}

describe("StartAsDialog", () => {
  it("names the user, focuses \"As me\", and Escape cancels with the focus back where it was", () => {
    const { opener, asMe } = openDialog();
    expect(screen.getByRole("dialog", { name: "Message @sam" })).toBeTruthy();
    expect((document.activeElement as HTMLElement).textContent).toContain("As me");
    expect(screen.getByText(/random name and an anonymous badge/)).toBeTruthy();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
    expect(asMe.run).not.toHaveBeenCalled();
  });

  it.each([
    ["As me", "asMe"],
    ["Anonymously", "anonymously"],
  ] as const)("%s: both choices wait while it runs, then the chat is handed on", async (label, starter) => {
    const starters = openDialog();
    fireEvent.click(screen.getByText(label).closest("button")!);
    expect(starters[starter].run).toHaveBeenCalledWith("sam");
    const choices = screen.getAllByRole("button").filter((button) => button.className === "tw-start-choice");
    expect(choices.map((choice) => (choice as HTMLButtonElement).disabled)).toEqual([true, true]);
    const chat = testChat("new");
    await act(async () => starters[starter].settle().done(chat));
    expect(starters.onStarted).toHaveBeenCalledWith(chat);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("a choice that finishes after Cancel opens nothing", async () => {
    const { anonymously, onStarted } = openDialog();
    fireEvent.click(screen.getByText("Anonymously").closest("button")!);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await act(async () => anonymously.settle().done(testChat("late")));
    expect(onStarted).not.toHaveBeenCalled();
  });

  it("stays open with the error after a failure, and can be tried again", async () => {
    const { asMe, onStarted } = openDialog();
    fireEvent.click(screen.getByText("As me").closest("button")!);
    await act(async () => asMe.settle().fail(new ApiError({ status: 404, code: "not_found", message: "Not found." })));
    expect(screen.getByRole("alert").textContent).toBe("No one uses @sam.");
    const again = screen.getByText("As me").closest("button")!;
    expect(again.disabled).toBe(false);
    fireEvent.click(again);
    expect(screen.queryByRole("alert")).toBeNull();
    expect(asMe.run).toHaveBeenCalledTimes(2);
    expect(onStarted).not.toHaveBeenCalled();
  });
});
