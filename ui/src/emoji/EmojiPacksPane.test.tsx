import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../api/api-error";
import type { EmojiRef } from "../message";
import { CANNOT_SHRINK } from "./emoji-image";
import { EmojiPacksPane } from "./EmojiPacksPane";
import type { EmojiPack } from "./packs";
import { testPack } from "./testing/test-pack";

const world = vi.hoisted(() => ({
  packs: [] as EmojiPack[],
  loadFails: false,
  calls: [] as unknown[][],
  failure: undefined as Error | undefined,
}));

vi.mock("./packs", async (original) => {
  const record = (name: string) => async (...args: unknown[]) => {
    world.calls.push([name, ...args]);
    if (world.failure) throw world.failure;
  };
  return {
    ...(await original<typeof import("./packs")>()),
    loadPacks: async () => {
      if (world.loadFails) throw new Error("offline");
      return world.packs;
    },
    createPack: record("createPack"),
    retitlePack: record("retitlePack"),
    addPackImages: record("addPackImages"),
    renameEmoji: record("renameEmoji"),
    removeEmoji: record("removeEmoji"),
    removePack: record("removePack"),
  };
});
vi.mock("./CustomEmoji", () => ({ CustomEmoji: ({ refData }: { refData: EmojiRef }) => <i>{refData.c}</i> }));
vi.mock("./PackItemRow", () => ({ PackItemRow: () => <li /> }));

const pack = testPack;

beforeEach(() => {
  Object.assign(world, { packs: [], loadFails: false, calls: [], failure: undefined });
});

const pane = async () => {
  const view = render(<EmojiPacksPane />);
  await act(async () => {});
  return view;
};
const section = (name: string) => screen.getByRole("region", { name });
const settle = () => act(async () => {});

describe("the emoji packs pane", () => {
  it("shows own, saved and official packs in their sections; a failed load is an empty list", async () => {
    world.packs = [pack("a", { own: true, title: "Cats" }, ["cat"]), pack("b", { title: "" }, ["dog", "cow"]), pack("c", { official: true, title: "Basics" }, ["wave"])];
    await pane();
    expect(within(section("My emoji packs")).getByRole("article", { name: "Cats" })).toBeTruthy();
    expect(section("Saved packs").textContent).toContain("dog Emoji pack · 2 emoji");
    expect(section("Official packs").textContent).toContain("wave Basics · 1 emoji");

    world.loadFails = true;
    const { container } = render(<EmojiPacksPane />);
    await settle();
    expect(within(container).getByRole("region", { name: "My emoji packs" })).toBeTruthy();
    expect(within(container).queryByRole("region", { name: "Saved packs" })).toBeNull();
  });

  it("makes a pack from a non-blank name and empties the field", async () => {
    await pane();
    const field = screen.getByLabelText("New pack name") as HTMLInputElement;
    const make = screen.getByRole("button", { name: "Make pack" }) as HTMLButtonElement;
    fireEvent.change(field, { target: { value: "   " } });
    expect(make.disabled).toBe(true);
    fireEvent.change(field, { target: { value: "Cats" } });
    fireEvent.click(make);
    await settle();
    expect(world.calls).toEqual([["createPack", "Cats"]]);
    expect(field.value).toBe("");
    expect(screen.getByRole("status").textContent).toBe("Pack made. Add some images.");
  });

  it.each([
    ["the service's message", new ApiError({ status: 409, code: "version_conflict", message: "This pack was changed on another device." }), "This pack was changed on another device."],
    ["the size failure", new Error(CANNOT_SHRINK), CANNOT_SHRINK],
    ["a preparation failure", new Error("too large"), "That didn’t work. Try again."],
  ])("adds chosen images within the room left and shows %s on failure", async (_, failure, shown) => {
    world.packs = [pack("a", { own: true, title: "Cats" }, Array.from({ length: 1998 }, (__, index) => `e${index}`))];
    await pane();
    const chooser = screen.getByLabelText("Choose images") as HTMLInputElement;
    const files = ["a.png", "b.png", "c.png"].map((file) => new File(["x"], file, { type: "image/png" }));
    fireEvent.change(chooser, { target: { files } });
    await settle();
    expect(world.calls.at(-1)).toEqual(["addPackImages", world.packs[0], files.slice(0, 2)]);
    expect(screen.getByRole("status").textContent).toBe("2 emoji added.");
    world.failure = failure;
    fireEvent.change(chooser, { target: { files } });
    await settle();
    expect(screen.getByRole("alert").textContent).toBe(shown);
  });

  it("asks before deleting an own pack, removes a saved one at once, and hides images of a blocked pack", async () => {
    world.packs = [pack("a", { own: true, title: "Cats", blocked: true }, ["cat"]), pack("b", {}, ["dog"])];
    await pane();
    const card = screen.getByRole("article", { name: "Cats" });
    expect(card.textContent).toContain("This pack was blocked after a report.");
    expect(within(card).queryByRole("button", { name: "Add images" })).toBeNull();
    fireEvent.click(within(card).getByRole("button", { name: "Delete pack" }));
    const dialog = screen.getByRole("dialog", { name: "Delete this pack?" });
    expect(dialog.textContent).toContain("Its emoji stop showing in messages for everyone.");
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete" }));
    await settle();
    expect(world.calls.at(-1)).toEqual(["removePack", world.packs[0]]);
    expect(screen.getByRole("status").textContent).toBe("Pack deleted.");
    fireEvent.click(within(section("Saved packs")).getByRole("button", { name: "Remove" }));
    await settle();
    expect(world.calls.at(-1)).toEqual(["removePack", world.packs[1]]);
    expect(screen.getByRole("status").textContent).toBe("Removed.");
  });
});
