import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import * as bridge from "../bridge/shell-bridge";
import * as profiles from "../profiles";
import * as account from "../session/account";
import * as limits from "../session/account-limits";
import type { SectionId } from "./sections";
import { SettingsShell, type SettingsPanes } from "./SettingsShell";

vi.mock("../session/account", () => ({ fetchMe: vi.fn() }));
vi.mock("../session/account-limits", () => ({ loadAccountInfo: vi.fn(), onAccountInfoChange: vi.fn(() => () => undefined) }));
vi.mock("../profiles", () => ({ readOwnProfile: vi.fn(), usePhotoUrl: () => undefined }));
vi.mock("../updates", () => ({ VersionRow: () => <div>version row</div> }));
vi.mock("../emoji/EmojiStatusEntry", () => ({ EmojiStatusEntry: () => <button type="button">emoji status</button> }));
vi.mock("../bridge/shell-bridge", () => ({ openExternal: vi.fn(), webBase: () => "https://velmor.test" }));

const ALL: SectionId[] = ["profile", "account", "devices", "privacy", "people", "lock", "notifications", "storage", "appearance", "business", "emoji"];
const panesOf = (sections: SectionId[]): SettingsPanes =>
  Object.fromEntries(sections.map((section) => [section, ({ ttlDays }: { ttlDays: number }) => <p>{`${section} pane, ${ttlDays} days`}</p>]));

beforeEach(() => {
  vi.mocked(account.fetchMe).mockResolvedValue({ id: "u1", username: "maya", sessionTtlDays: 30 } as account.Account);
  vi.mocked(limits.loadAccountInfo).mockResolvedValue({ values: {}, mine: {}, badges: {} });
  vi.mocked(profiles.readOwnProfile).mockResolvedValue({ first: "Maya", last: "Lind", name: "Maya Lind", bio: "", keys: {} });
  vi.mocked(bridge.openExternal).mockResolvedValue(undefined);
});

function showShell(confirmed: boolean, sections = ALL, initialSection?: SectionId) {
  const callbacks = { onBack: vi.fn(), onSignOut: vi.fn() };
  render(<SettingsShell userId="u1" username="maya" confirmed={confirmed} initialSection={initialSection} panes={panesOf(sections)} {...callbacks} />);
  return callbacks;
}
const nav = () => within(screen.getByRole("navigation", { name: "Settings sections" }));
const content = () => screen.getByRole("main");
const screenRoot = () => document.querySelector(".tw-settings")!;

describe("SettingsShell", () => {
  it("lists the sections with a pane in their groups, then Help, Log out and the version row", async () => {
    showShell(true, ["devices", "lock", "appearance", "account"]);
    await act(async () => undefined);
    const lists = nav().getAllByRole("list");
    expect(lists.map((list) => within(list).getAllByRole("listitem").map((item) => item.textContent))).toEqual([
      ["emoji status"],
      ["AccountUsername, password, authenticator, email", "DevicesLogged-in devices and QR login"],
      ["Passcode lockLock this device with a passcode"],
      ["AppearanceTheme, colour, text size, language"],
      ["HelpGuides and questions", "Log out", "version row"],
    ]);
  });

  it.each([
    [true, undefined, "Profile", "profile pane, 30 days"],
    [false, undefined, "Devices", "devices pane, 30 days"],
    [true, "privacy" as const, "Privacy and security", "privacy pane, 30 days"],
    [false, "profile" as const, "Profile", "Confirm this device from another of your devices first."],
    [false, "account" as const, "Account", "Confirm this device from another of your devices first."],
    [false, "business" as const, "Business", ""],
    [false, "emoji" as const, "Custom emoji", ""],
    [false, "storage" as const, "Data and storage", ""],
    [false, "people" as const, "Connections and blocked", "people pane, 30 days"],
  ])("confirmed %s, opened at %s, shows %s", async (confirmed, initial, heading, body) => {
    showShell(confirmed, ALL, initial);
    const pane = await within(content()).findByRole("region", { name: heading });
    expect(within(pane).getByRole("heading").textContent).toBe(heading);
    await waitFor(() => expect(pane.textContent?.slice(heading.length)).toBe(body));
  });

  it("switches between the list and a section for narrow windows", async () => {
    showShell(true);
    expect(screenRoot().getAttribute("data-pane")).toBe("list");
    fireEvent.click(nav().getByRole("button", { name: /^Privacy and security/ }));
    expect(screenRoot().getAttribute("data-pane")).toBe("section");
    expect(within(content()).getByRole("heading").textContent).toBe("Privacy and security");
    fireEvent.click(screen.getByRole("button", { name: "Back to settings" }));
    expect(screenRoot().getAttribute("data-pane")).toBe("list");
    expect(within(content()).getByRole("heading").textContent).toBe("Profile");
  });

  it("shows the own name with the user name, and opens Help outside; back and log out go to the callbacks", async () => {
    const { onBack, onSignOut } = showShell(true);
    const me = await nav().findByRole("button", { name: /Maya Lind/ });
    expect(me.textContent).toBe("MLMaya Lind@mayaEncrypted");
    fireEvent.click(nav().getByRole("button", { name: /^Help/ }));
    expect(bridge.openExternal).toHaveBeenCalledWith("https://velmor.test/docs/");
    fireEvent.click(nav().getByRole("button", { name: "Back to chats" }));
    fireEvent.click(nav().getByRole("button", { name: "Log out" }));
    expect(onBack).toHaveBeenCalledTimes(1);
    expect(onSignOut).toHaveBeenCalledTimes(1);
  });

  it("names an unconfirmed user by the user name without reading the profile", async () => {
    showShell(false);
    await act(async () => undefined);
    expect(nav().getByRole("button", { name: /@maya/ }).textContent).toBe("M@mayaEncrypted");
    expect(profiles.readOwnProfile).not.toHaveBeenCalled();
  });
});
