import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import * as engine from "../engine";
import type { PrivacySettings } from "../engine";
import * as profiles from "../profiles";
import * as summary from "../session/privacy-summary";
import { PrivacyPane, privacyFollowUps } from "./PrivacyPane";

vi.mock("../engine", () => ({ getPrivacy: vi.fn(), putPrivacy: vi.fn(), shareProfileWithAll: vi.fn() }));
vi.mock("../profiles", () => ({ resealOwnProfile: vi.fn() }));
vi.mock("../session/privacy-summary", () => ({ reloadPrivacySummary: vi.fn() }));

const STORED: PrivacySettings = {
  lastSeen: "everyone",
  photo: "connections",
  bio: "everyone",
  forwards: "nobody",
  searchable: true,
  whoCanMessage: "everyone",
  readReceipts: true,
  typingIndicators: true,
  archiveStrangers: false,
  anonymousMessages: false,
  linkPreviews: true,
  defaultAutoDeleteSeconds: 0,
  notificationPreview: "sender",
};

/** Each call in the order it happened, by name. */
let calls: string[];

beforeEach(() => {
  calls = [];
  const log =
    <A extends unknown[], T>(name: string, answer: (...args: A) => T) =>
    async (...args: A) => {
      calls.push(name);
      return answer(...args);
    };
  vi.mocked(engine.getPrivacy).mockImplementation(log("get", () => STORED));
  vi.mocked(engine.putPrivacy).mockImplementation(log("put", (settings: PrivacySettings) => settings));
  vi.mocked(engine.shareProfileWithAll).mockImplementation(log("share", () => undefined));
  vi.mocked(profiles.resealOwnProfile).mockImplementation(log("reseal", (_userId: string) => undefined));
  vi.mocked(summary.reloadPrivacySummary).mockImplementation(log("summary", () => ({ readReceipts: false, typingIndicators: true, forwards: "nobody" as const })));
});

const select = (name: string) => screen.getByLabelText<HTMLSelectElement>(name);

describe("privacyFollowUps", () => {
  it.each([
    [{ readReceipts: false }, { summary: true, reseal: false }],
    [{ typingIndicators: true }, { summary: true, reseal: false }],
    [{ forwards: "everyone" as const }, { summary: true, reseal: false }],
    [{ bio: "nobody" as const }, { summary: false, reseal: true }],
    [{ photo: "everyone" as const }, { summary: false, reseal: true }],
    [{ lastSeen: "nobody" as const }, { summary: false, reseal: false }],
    [{ linkPreviews: false }, { summary: false, reseal: false }],
  ])("%o", (change, expected) => {
    expect(privacyFollowUps(change)).toEqual(expected);
  });
});

describe("PrivacyPane", () => {
  it("shows the stored record, and the service's defaults where it left values out", async () => {
    vi.mocked(engine.getPrivacy).mockResolvedValueOnce({ readReceipts: true });
    render(<PrivacyPane userId="u1" />);
    expect(await screen.findByRole("switch", { name: "Read receipts" })).toHaveProperty("ariaChecked", "true");
    expect(select("Profile photo").value).toBe("connections");
    expect(select("Bio").value).toBe("connections");
    expect(select("Show my name on forwards").value).toBe("nobody");
    expect(select("Auto-delete in new chats").value).toBe("0");
    expect(screen.getByRole("switch", { name: "Typing indicator" })).toHaveProperty("ariaChecked", "false");
  });

  it("sends the whole record on a receipts change and reloads only the summary", async () => {
    render(<PrivacyPane userId="u1" />);
    const receipts = await screen.findByRole("switch", { name: "Read receipts" });
    await act(async () => fireEvent.click(receipts));
    expect(engine.putPrivacy).toHaveBeenCalledWith({ ...STORED, readReceipts: false });
    expect(calls).toEqual(["get", "put", "summary"]);
    expect(screen.getByRole("switch", { name: "Read receipts" })).toHaveProperty("ariaChecked", "false");
  });

  it("re-seals the profile and then shares the keys again when the bio goes from everyone to nobody", async () => {
    render(<PrivacyPane userId="u1" />);
    await screen.findByLabelText("Bio");
    await act(async () => fireEvent.change(select("Bio"), { target: { value: "nobody" } }));
    expect(engine.putPrivacy).toHaveBeenCalledWith({ ...STORED, bio: "nobody" });
    expect(profiles.resealOwnProfile).toHaveBeenCalledWith("u1");
    expect(calls).toEqual(["get", "put", "reseal", "share"]);
  });

  it("stores a numeric choice as a number", async () => {
    render(<PrivacyPane userId="u1" />);
    await screen.findByLabelText("Auto-delete in new chats");
    await act(async () => fireEvent.change(select("Auto-delete in new chats"), { target: { value: "604800" } }));
    expect(engine.putPrivacy).toHaveBeenCalledWith({ ...STORED, defaultAutoDeleteSeconds: 604800 });
  });

  it.each([
    ["the store", () => vi.mocked(engine.putPrivacy).mockRejectedValueOnce(new Error("bio must be one of everyone."))],
    ["the re-sealing", () => vi.mocked(profiles.resealOwnProfile).mockRejectedValueOnce(new Error("bio must be one of everyone."))],
  ])("puts the old record back when %s fails, with the error's text", async (_, fail) => {
    render(<PrivacyPane userId="u1" />);
    await screen.findByLabelText("Bio");
    fail();
    await act(async () => fireEvent.change(select("Bio"), { target: { value: "nobody" } }));
    expect(select("Bio").value).toBe("everyone");
    expect(screen.getByRole("alert").textContent).toBe("bio must be one of everyone.");
    expect(engine.shareProfileWithAll).not.toHaveBeenCalled();
  });

  it("shows a failed read", async () => {
    vi.mocked(engine.getPrivacy).mockRejectedValueOnce(new Error(""));
    render(<PrivacyPane userId="u1" />);
    expect((await screen.findByRole("alert")).textContent).toBe("Something went wrong. Try again.");
  });
});
