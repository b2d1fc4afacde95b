import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { BadgeSettings } from "../session/account-limits";
import { EmojiStatusButton } from "./EmojiStatusButton";
import { EmojiStatusDialog } from "./EmojiStatusDialog";
import { EmojiStatusEntry } from "./EmojiStatusEntry";

const account = vi.hoisted(() => ({
  mine: {} as BadgeSettings,
  saved: [] as BadgeSettings[],
  failSave: false,
  reads: 0,
  listeners: new Set<() => void>(),
}));

vi.mock("../session/account-limits", () => ({
  loadAccountInfo: async () => {
    account.reads += 1;
    return { values: {}, mine: account.mine, badges: {} };
  },
  onAccountInfoChange: (listener: () => void) => {
    account.listeners.add(listener);
    return () => account.listeners.delete(listener);
  },
  saveBadgeSettings: async (settings: BadgeSettings) => {
    if (account.failSave) throw new Error("offline");
    account.saved.push(settings);
    account.mine = settings;
    for (const listener of account.listeners) listener();
  },
}));

beforeEach(() => {
  account.mine = {};
  account.saved = [];
  account.failSave = false;
  account.reads = 0;
  localStorage.clear();
});

const pickFirstSymbol = () => fireEvent.click(document.querySelector(".tw-emoji-body .tw-emoji-item")!);

describe("emoji status dialog", () => {
  it("saves a pick and closes; a failed save keeps it open with the alert", async () => {
    const onClose = vi.fn();
    render(<EmojiStatusDialog onClose={onClose} />);
    expect(screen.getByRole("dialog", { name: "Emoji status" })).toBeTruthy();
    expect(document.activeElement?.tagName).toBe("INPUT");
    await waitFor(() => expect(document.querySelector(".tw-emoji-body .tw-emoji-item")).not.toBeNull());
    // A pick counts once the account's settings are read, which may come after the grid.
    await waitFor(() => expect(account.reads).toBeGreaterThan(0));
    await act(async () => undefined);
    account.failSave = true;
    await act(async () => pickFirstSymbol());
    expect(screen.getByRole("alert").textContent).toBe("Couldn’t save. Try again.");
    expect(onClose).not.toHaveBeenCalled();
    account.failSave = false;
    await act(async () => pickFirstSymbol());
    expect(account.saved).toHaveLength(1);
    expect(account.saved[0]!.emojiStatus).toMatch(/^:ssg?_/);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("glows and removes status and glow together, keeping the other settings", async () => {
    account.mine = { emojiStatus: "🔥", glow: false, colour: "sky" };
    const onClose = vi.fn();
    render(<EmojiStatusDialog onClose={onClose} />);
    const glow = await screen.findByRole("switch", { name: "Glow" });
    await act(async () => fireEvent.click(glow));
    expect(account.saved.at(-1)).toEqual({ emojiStatus: "🔥", glow: true, colour: "sky" });
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Remove status" })));
    expect(account.saved.at(-1)).toEqual({ colour: "sky" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("with onPick hands the value back and saves nothing", async () => {
    account.mine = { emojiStatus: "🔥" };
    const onPick = vi.fn();
    const onClose = vi.fn();
    render(<EmojiStatusDialog onClose={onClose} onPick={onPick} />);
    await waitFor(() => expect(document.querySelector(".tw-emoji-body .tw-emoji-item")).not.toBeNull());
    expect(screen.queryByRole("switch", { name: "Glow" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Remove status" })).toBeNull();
    pickFirstSymbol();
    expect(onPick).toHaveBeenCalledWith(expect.stringMatching(/^:ssg?_/));
    expect(onClose).toHaveBeenCalled();
    expect(account.saved).toEqual([]);
  });
});

describe("status button and entry", () => {
  it.each([
    ["no status", {}, "Set emoji status", "+"],
    ["a status", { emojiStatus: ":ssg_star_gold:", glow: true }, "Change emoji status", null],
    ["a refused status", { emojiStatus: "✅" }, "Change emoji status", "+"],
  ] as const)("with %s", async (_, mine, label, badgeText) => {
    account.mine = mine;
    render(<EmojiStatusButton name="Ada Lovelace" />);
    const button = await screen.findByRole("button", { name: label });
    const badge = button.querySelector(".tw-status-button-badge")!;
    if (badgeText === null) expect(badge.querySelector(".tw-emoji-status-glow svg")).not.toBeNull();
    else await waitFor(() => expect(badge.textContent).toBe(badgeText));
    fireEvent.click(button);
    expect(screen.getByRole("dialog", { name: /Emoji status/ })).toBeTruthy();
  });

  it("the entry names the state and opens the dialog", async () => {
    account.mine = { emojiStatus: "🔥" };
    render(<EmojiStatusEntry className="entry" />);
    fireEvent.click(await screen.findByRole("button", { name: "Change emoji status" }));
    expect(screen.getByRole("dialog")).toBeTruthy();
  });
});
