import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, test, vi } from "vitest";
import { ApiError } from "../api/api-error";
import type { Chat } from "../engine";
import type { MessageEntry } from "../message";
import { testChat, testEntry } from "../app-shell/testing";
import type { InfoPanelOperations } from "./info-operations";

vi.mock("../business/useBusinessCard", () => ({ useBusinessCard: () => null }));
vi.mock("../engine", async (original) => ({
  ...(await original<typeof import("../engine")>()),
  personaName: (personaId: string | null) => (personaId === "persona-1" ? "Quiet Fox" : ""),
}));

const { ChatInfoPanel } = await import("./ChatInfoPanel");
const { InfoPanelOperationsContext } = await import("./info-operations");

const NUMBER = "0123456789".repeat(6);

const baseChat: Chat = testChat("c0a80101-0000-4000-8000-000000000001", { me: "me", peer: { id: "bob-id", username: "bob", badges: {} } });

let operations: { [K in keyof InfoPanelOperations]: ReturnType<typeof vi.fn<InfoPanelOperations[K]>> };
let props: { onChanged: ReturnType<typeof vi.fn>; onSafety: ReturnType<typeof vi.fn>; onLeave: ReturnType<typeof vi.fn>; onClose: ReturnType<typeof vi.fn> };

beforeEach(() => {
  operations = {
    wholeArchive: vi.fn(async () => []),
    setChatPrefs: vi.fn(async () => undefined),
    setAutoDelete: vi.fn(async () => undefined),
    clearHistory: vi.fn(async () => undefined),
    block: vi.fn(async () => undefined),
    report: vi.fn(async () => undefined),
    safety: vi.fn(async () => ({ number: NUMBER, verified: false, changed: false })),
  };
  props = { onChanged: vi.fn(), onSafety: vi.fn(), onLeave: vi.fn(), onClose: vi.fn() };
});

async function show(chat: Partial<Chat> = {}, name = "Bob") {
  const view = render(
    <InfoPanelOperationsContext.Provider value={operations}>
      <ChatInfoPanel chat={{ ...baseChat, ...chat }} myId="me" name={name} bio="Plays the cello." {...props} />
    </InfoPanelOperationsContext.Provider>,
  );
  await act(async () => undefined);
  return view;
}

const click = async (name: string | RegExp) => {
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name }));
  });
};
const choose = async (group: string, option: string) => {
  await act(async () => {
    fireEvent.click(within(screen.getByRole("group", { name: group })).getByRole("button", { name: option }));
  });
};
const pickTab = async (name: string) => {
  await act(async () => {
    fireEvent.click(screen.getByRole("radio", { name }));
  });
};

describe("mute", () => {
  test("a number of seconds mutes from now; Always until 9999-12-31; Unmute sends null", async () => {
    vi.useFakeTimers({ now: Date.parse("2026-03-01T10:00:00.000Z"), toFake: ["Date"] });
    await show();
    await choose("Mute notifications", "8 hours");
    expect(operations.setChatPrefs).toHaveBeenLastCalledWith(baseChat.id, { mutedUntil: "2026-03-01T18:00:00.000Z" });
    expect(screen.getByText("Muted")).toBeTruthy();
    expect(props.onChanged).toHaveBeenCalledTimes(1);

    await click("Unmute");
    expect(operations.setChatPrefs).toHaveBeenLastCalledWith(baseChat.id, { mutedUntil: null });
    await choose("Mute notifications", "Always");
    expect(operations.setChatPrefs).toHaveBeenLastCalledWith(baseChat.id, { mutedUntil: "9999-12-31T00:00:00.000Z" });
    vi.useRealTimers();
  });

  test("a chat muted until later shows Muted; one muted until earlier offers the choices", async () => {
    const { unmount } = await show({ mutedUntil: "9999-12-31T00:00:00.000Z" });
    expect(screen.getByRole("button", { name: "Unmute" })).toBeTruthy();
    unmount();
    await show({ mutedUntil: "2000-01-01T00:00:00.000Z" });
    expect(screen.getByRole("group", { name: "Mute notifications" })).toBeTruthy();
  });
});

describe("auto-delete", () => {
  test("a preset is set at once; seconds of no preset show Custom", async () => {
    await show({ autoDeleteSeconds: 7200 });
    const checked = () => within(screen.getByRole("group", { name: "Auto-delete new messages" })).getByRole("button", { pressed: true });
    expect(checked().textContent).toBe("Custom");
    await choose("Auto-delete new messages", "1 week");
    expect(operations.setAutoDelete).toHaveBeenCalledWith(baseChat.id, 604800);
    expect(checked().textContent).toBe("1 week");
    expect(props.onChanged).toHaveBeenCalledTimes(1);
  });

  test.each([["1.5"], ["0"], ["8761"], [""], ["-3"], ["12h"]])("custom hours %j are refused", async (typed) => {
    await show();
    await choose("Auto-delete new messages", "Custom");
    fireEvent.change(screen.getByLabelText("Hours (1 to 8760)"), { target: { value: typed } });
    await click("Set");
    expect(screen.getByText("Choose 1 to 8760 hours (one year).")).toBeTruthy();
    expect(operations.setAutoDelete).not.toHaveBeenCalled();
  });

  test("8760 custom hours set 31,536,000 seconds and close the form; the form starts from the current hours", async () => {
    await show({ autoDeleteSeconds: 5400 });
    await choose("Auto-delete new messages", "Custom");
    const hours = screen.getByLabelText("Hours (1 to 8760)") as HTMLInputElement;
    expect(hours.value).toBe("2");
    fireEvent.change(hours, { target: { value: "8760" } });
    await click("Set");
    expect(operations.setAutoDelete).toHaveBeenCalledWith(baseChat.id, 31_536_000);
    expect(screen.queryByLabelText("Hours (1 to 8760)")).toBeNull();
  });

  test("a refused setting keeps the form open with the service's message", async () => {
    operations.setAutoDelete.mockRejectedValue(new ApiError({ status: 400, code: "bad_request", message: "Too long." }));
    await show();
    await choose("Auto-delete new messages", "Custom");
    fireEvent.change(screen.getByLabelText("Hours (1 to 8760)"), { target: { value: "5" } });
    await click("Set");
    expect(screen.getByRole("alert").textContent).toBe("Too long.");
    expect(screen.getByLabelText("Hours (1 to 8760)")).toBeTruthy();
    expect(props.onChanged).not.toHaveBeenCalled();
  });
});

describe("encryption", () => {
  test("the number is computed on opening, handed to the view and shown in 12 groups", async () => {
    const { container } = await show();
    expect(operations.safety).toHaveBeenCalledWith("me", "bob-id");
    expect(props.onSafety).toHaveBeenCalledWith({ number: NUMBER, verified: false, changed: false });
    expect(screen.getByText("Encryption · Verified")).toBeTruthy();
    const groups = [...container.querySelectorAll(".tw-safety-group")].map((group) => group.textContent);
    expect(groups).toEqual(Array.from({ length: 12 }, (_, at) => (at % 2 ? "56789" : "01234")));
    expect(screen.getByText("Verified automatically")).toBeTruthy();
  });

  test.each([
    ["a persona chat", { as: "persona-1" }],
    ["an anonymous peer", { peer: { id: "p", username: "", badges: { anonymous: "Quiet Fox" } } }],
    ["Saved Messages", { kind: "self", peer: null }],
  ])("no safety number in %s", async (_name, chat) => {
    await show(chat as Partial<Chat>);
    expect(operations.safety).not.toHaveBeenCalled();
    expect(screen.queryByText("Encryption · Verified")).toBeNull();
  });

  test("a failed check shows no encryption line and no error", async () => {
    operations.safety.mockRejectedValue(new Error("offline"));
    await show();
    expect(screen.queryByText("Encryption · Verified")).toBeNull();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(props.onSafety).not.toHaveBeenCalled();
  });
});

describe("chat actions", () => {
  test("pin and archive toggle their labels; clear for me at once, for both after its confirmation", async () => {
    await show();
    await click("Pin chat");
    expect(operations.setChatPrefs).toHaveBeenLastCalledWith(baseChat.id, { pinned: true });
    await click("Unpin chat");
    expect(operations.setChatPrefs).toHaveBeenLastCalledWith(baseChat.id, { pinned: false });
    await click("Archive chat");
    expect(operations.setChatPrefs).toHaveBeenLastCalledWith(baseChat.id, { archived: true });
    expect(screen.getByRole("button", { name: "Unarchive chat" })).toBeTruthy();

    await click("Clear history for me");
    expect(operations.clearHistory).toHaveBeenLastCalledWith(baseChat.id, false);

    await click("Clear for both");
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).getByText("Clear for both?")).toBeTruthy();
    expect(within(dialog).getByText("Every message in this chat disappears for both of you.")).toBeTruthy();
    await act(async () => fireEvent.click(within(dialog).getByRole("button", { name: "Cancel" })));
    expect(operations.clearHistory).toHaveBeenCalledTimes(1);
    await click("Clear for both");
    await act(async () => fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Clear" })));
    expect(operations.clearHistory).toHaveBeenLastCalledWith(baseChat.id, true);
    expect(props.onChanged).toHaveBeenCalledTimes(5);
  });

  test("Saved Messages has no clear for both, report or block", async () => {
    await show({ kind: "self", peer: null }, "Saved Messages");
    for (const name of ["Clear for both", "Report", /^Block/]) expect(screen.queryByRole("button", { name })).toBeNull();
  });

  test("block asks first, then blocks, closes the panel and leaves the chat", async () => {
    await show();
    await click("Block Bob");
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).getByText("Block Bob?")).toBeTruthy();
    expect(within(dialog).getByText("They can’t message you or see your profile.")).toBeTruthy();
    await act(async () => fireEvent.click(within(dialog).getByRole("button", { name: "Block" })));
    expect(operations.block).toHaveBeenCalledWith(expect.objectContaining({ id: baseChat.id }), "bob-id");
    expect([props.onClose, props.onLeave, props.onChanged].map((fn) => fn.mock.calls.length)).toEqual([1, 1, 1]);
  });

  test.each([
    ["the error's own message", new ApiError({ status: 403, code: "x", message: "Not now." }), "Not now."],
    ["the general text for an error without one", new Error(""), "That didn’t work. Try again."],
    ["the general text for a thrown non-error", "boom", "That didn’t work. Try again."],
  ])("a failed block shows %s and stays", async (_name, failure, shown) => {
    operations.block.mockRejectedValue(failure);
    await show();
    await click("Block Bob");
    await act(async () => fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Block" })));
    expect(screen.getByRole("alert").textContent).toBe(shown);
    expect(props.onLeave).not.toHaveBeenCalled();
    // the next action clears the line
    await click("Pin chat");
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("report", () => {
  const openReport = async () => {
    await show();
    await click("Report");
  };

  test("needs a reason; sends the trimmed message and blocks by default, then leaves", async () => {
    await openReport();
    expect(screen.getByText("Why are you reporting Bob?")).toBeTruthy();
    expect(screen.getByRole("switch", { name: "Also block" }).getAttribute("aria-checked")).toBe("true");
    await click("Send report");
    expect(screen.getByRole("alert").textContent).toBe("Choose a reason.");
    expect(operations.report).not.toHaveBeenCalled();

    fireEvent.click(screen.getByLabelText("Pretending to be someone"));
    fireEvent.change(screen.getByPlaceholderText("What happened?"), { target: { value: "  Says he is my bank.  " } });
    await click("Send report");
    expect(operations.report).toHaveBeenCalledWith(expect.objectContaining({ id: baseChat.id }), {
      userId: "bob-id",
      reason: "impersonation",
      block: true,
      message: "Says he is my bank.",
    });
    expect(operations.block).not.toHaveBeenCalled();
    expect([props.onClose, props.onLeave].map((fn) => fn.mock.calls.length)).toEqual([1, 1]);
  });

  test("without Also block the form closes and the chat stays open; a blank message is left out", async () => {
    await openReport();
    fireEvent.click(screen.getByLabelText("Spam"));
    fireEvent.click(screen.getByRole("switch", { name: "Also block" }));
    fireEvent.change(screen.getByPlaceholderText("What happened?"), { target: { value: "   " } });
    await click("Send report");
    expect(operations.report).toHaveBeenCalledWith(expect.anything(), { userId: "bob-id", reason: "spam", block: false });
    expect(screen.queryByText("Why are you reporting Bob?")).toBeNull();
    expect(props.onLeave).not.toHaveBeenCalled();
    expect(props.onChanged).toHaveBeenCalledTimes(1);
  });

  test("a failed report keeps the form and shows why", async () => {
    operations.report.mockRejectedValue(new ApiError({ status: 429, code: "slow_down", message: "Too many reports." }));
    await openReport();
    fireEvent.click(screen.getByLabelText("Other"));
    await click("Send report");
    expect(screen.getByRole("alert").textContent).toBe("Too many reports.");
    expect(screen.getByText("Why are you reporting Bob?")).toBeTruthy();
    expect(props.onLeave).not.toHaveBeenCalled();
  });
});

describe("person and shared media", () => {
  test("the card shows the name, the user name when the name is another, and the bio", async () => {
    await show();
    expect(screen.getByText("Bob")).toBeTruthy();
    expect(screen.getByText("@bob")).toBeTruthy();
    expect(screen.getByText("Plays the cello.")).toBeTruthy();
  });

  test.each([
    ["an anonymous peer: the note, no user name", { peer: { id: "p", username: "", badges: { anonymous: "Blue Owl" } } }, "Blue Owl", ["This is an anonymous profile: you can’t see who is behind it."], ["@"]],
    ["a persona chat: the alias the peer sees", { as: "persona-1" }, "Bob", ["You’re anonymous here as “Quiet Fox”.", "@bob"], []],
    ["a name that is the user name: shown once", {}, "@bob", [], []],
  ])("%s", async (_name, chat, name, shown, absent) => {
    const { container } = await show(chat as Partial<Chat>, name);
    for (const text of shown) expect(screen.getByText(text)).toBeTruthy();
    for (const text of absent) expect(container.querySelector(".tw-info-handle")?.textContent ?? "").not.toContain(text);
    expect(screen.getAllByText(name)).toHaveLength(1);
  });

  test("tabs say Loading… until the archive arrives, then count; links open only through the confirmation", async () => {
    let arrive!: (entries: MessageEntry[]) => void;
    operations.wholeArchive.mockReturnValue(new Promise((done) => (arrive = done)));
    await show();
    expect(screen.getByText("Loading…")).toBeTruthy();
    expect(screen.getByRole("radio", { name: "Links" })).toBeTruthy();
    const photo = { fileId: "f1", key: "k", kind: "image/png" as const, name: "cat.png", size: 10 };
    await act(async () =>
      arrive([
        testEntry(baseChat.id, "m1", 1, { text: "see https://example.org/a", files: [photo] }),
        testEntry(baseChat.id, "m2", 2, { text: "", files: [{ ...photo, fileId: "f2", name: "once.png", once: true }] }),
        testEntry(baseChat.id, "m3", 3, { text: "", files: [{ ...photo, fileId: "f3", kind: "application/pdf", name: "menu.pdf" }] }),
      ]),
    );
    expect(["Photos 1", "Files 1", "Links 1"].map((name) => screen.getByRole("radio", { name }).textContent)).toEqual(["Photos 1", "Files 1", "Links 1"]);
    expect(screen.getByText("cat.png")).toBeTruthy();
    expect(screen.queryByText("once.png")).toBeNull();
    await pickTab("Links 1");
    await click("https://example.org/a");
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  test("a failed archive load gives empty lists", async () => {
    operations.wholeArchive.mockRejectedValue(new Error("offline"));
    await show();
    await pickTab("Links 0");
    expect(screen.getByText("No links yet.")).toBeTruthy();
  });
});
