import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../api/api-error";
import type { AccountInfo, BadgeSettings } from "../session/account-limits";
import { BadgeSettingsCard } from "./BadgeSettingsCard";
import { installEmojiViews } from "./text-renderer";

const world = vi.hoisted(() => ({ name: "", saved: [] as BadgeSettings[], failure: undefined as Error | undefined }));

vi.mock("../profiles", () => ({ readOwnProfile: async () => ({ name: world.name }) }));
vi.mock("../session/account-limits", () => ({
  loadAccountInfo: async () => ({ values: {}, mine: {}, badges: {} }),
  onAccountInfoChange: () => () => {},
  saveBadgeSettings: async (settings: BadgeSettings) => {
    if (world.failure) throw world.failure;
    world.saved.push(settings);
  },
}));

beforeEach(() => {
  Object.assign(world, { name: "", saved: [], failure: undefined });
  installEmojiViews();
});

const card = async (mine: BadgeSettings, onSaved = vi.fn()) => {
  const info: AccountInfo = { values: {}, mine, badges: {} };
  render(<BadgeSettingsCard info={info} username="ada" userId="u1" onSaved={onSaved} />);
  await act(async () => {});
  return onSaved;
};
const region = () => screen.getByRole("region", { name: "Your badge" });

describe("the badge settings card", () => {
  it.each([
    ["Ada Byron King", "Ada Byron King", "AB"],
    ["", "@ada", "A"],
  ])("previews the name %j as %s with initials %s", async (name, shown, initials) => {
    world.name = name;
    await card({ colour: "sky" });
    const preview = region().querySelector(".tw-badge-card-preview")!;
    expect(preview.textContent).toContain(shown);
    expect(preview.querySelector(".tw-avatar")?.textContent).toBe(initials);
    expect(preview.querySelector(".tw-avatar")?.className).toContain("tw-avatar-2");
  });

  it("turns the star off and removes only the status, keeping its glow flag", async () => {
    const onSaved = await card({ emojiStatus: "icon:crown:mint", glow: true, ownLabel: "Designer" });
    expect(within(region()).getByRole("button", { name: "Change status Crown" })).toBeTruthy();
    await act(async () => fireEvent.click(within(region()).getByRole("switch", { name: "Show the star by my name" })));
    expect(world.saved.at(-1)).toEqual({ emojiStatus: "icon:crown:mint", glow: true, ownLabel: "Designer", starHidden: true });
    expect(screen.getByRole("status").textContent).toBe("Saved.");
    expect(onSaved).toHaveBeenCalledTimes(1);
    const statusRow = region().querySelectorAll<HTMLElement>(".tw-badge-card-row")[1]!;
    await act(async () => fireEvent.click(within(statusRow).getByRole("button", { name: "Remove" })));
    expect(world.saved.at(-1)).toEqual({ glow: true, ownLabel: "Designer", starHidden: true });
    expect(within(region()).queryByRole("switch", { name: "Glow" })).toBeNull();
    expect(within(region()).getByRole("button", { name: "Choose" })).toBeTruthy();
  });

  it("saves the trimmed label, removes it for blank text, and keeps Save off without a change", async () => {
    await card({});
    const field = within(region()).getByLabelText("Your own label");
    const save = within(region()).getByRole("button", { name: "Save" }) as HTMLButtonElement;
    fireEvent.change(field, { target: { value: "   " } });
    expect(save.disabled).toBe(true);
    fireEvent.change(field, { target: { value: "  Designer " } });
    await act(async () => fireEvent.click(save));
    expect(world.saved.at(-1)).toEqual({ ownLabel: "Designer" });
    fireEvent.change(field, { target: { value: "  " } });
    await act(async () => fireEvent.click(save));
    expect(world.saved.at(-1)).toEqual({});
  });

  it("chooses a colour and the usual one; a refused save restores the shown settings with the service's message", async () => {
    await card({});
    const group = within(region()).getByRole("radiogroup", { name: "Profile colour" });
    expect(within(group).getAllByRole("radio").map((radio) => radio.getAttribute("aria-label"))).toEqual([
      "Usual colour",
      "Mint",
      "Sky",
      "Violet",
      "Coral",
      "Amber",
      "Rose",
      "Teal",
    ]);
    await act(async () => fireEvent.click(within(group).getByRole("radio", { name: "Teal" })));
    expect(world.saved.at(-1)).toEqual({ colour: "teal" });
    expect(within(group).getByRole("radio", { name: "Teal" }).getAttribute("aria-checked")).toBe("true");

    world.failure = new ApiError({ status: 400, code: "bad_request", message: "That profile colour doesn’t exist." });
    await act(async () => fireEvent.click(within(group).getByRole("radio", { name: "Rose" })));
    expect(screen.getByRole("status").textContent).toBe("That profile colour doesn’t exist.");
    expect(within(group).getByRole("radio", { name: "Teal" }).getAttribute("aria-checked")).toBe("true");
    world.failure = new Error("offline");
    await act(async () => fireEvent.click(within(group).getByRole("radio", { name: "Usual colour" })));
    expect(screen.getByRole("status").textContent).toBe("Couldn’t save. Try again.");
  });
});
