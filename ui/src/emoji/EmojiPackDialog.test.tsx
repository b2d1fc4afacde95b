import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { EmojiRef } from "../message";
import { EmojiPackDialog } from "./EmojiPackDialog";
import type { EmojiPack } from "./packs";
import { testPack } from "./testing/test-pack";

const world = vi.hoisted(() => ({
  pack: null as EmojiPack | null,
  had: false,
  saveFails: false,
  saved: [] as unknown[],
  reports: [] as unknown[],
}));

vi.mock("./packs", () => ({
  openPackByRef: async () => {
    if (!world.pack) throw new Error("gone");
    return world.pack;
  },
  hasPack: async () => world.had,
  savePackFromRef: async (ref: unknown) => {
    if (world.saveFails) throw new Error("offline");
    world.saved.push(ref);
  },
}));
vi.mock("./CustomEmoji", () => ({ CustomEmoji: ({ refData }: { refData: EmojiRef }) => <i>{refData.c}</i> }));
vi.mock("../api/client", () => ({
  apiClient: () => ({
    POST: async (_path: string, { body }: { body: unknown }) => {
      world.reports.push(body);
      return { data: undefined, response: new Response(null, { status: 204 }) };
    },
  }),
}));

const PACK_ID = "5b2c9d7e-0a41-4c3e-9f61-3d2a7c8b9e10";
const ref: EmojiRef = { c: "cat", p: PACK_ID, i: "7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f", k: "key" };
const pack = (fields: Partial<EmojiPack> = {}) => testPack(PACK_ID, { title: "Cats", ...fields }, Array.from({ length: 70 }, (_, index) => `cat${index}`));

beforeEach(() => {
  Object.assign(world, { pack: pack(), had: false, saveFails: false, saved: [], reports: [] });
});

const open = async (props: Partial<Parameters<typeof EmojiPackDialog>[0]> = {}) => {
  render(<EmojiPackDialog ref={ref} from="bob-id" mine={false} onClose={() => {}} {...props} />);
  await act(async () => {});
};
const buttons = () => screen.getAllByRole("button").map((button) => `${button.textContent}${(button as HTMLButtonElement).disabled ? " (disabled)" : ""}`);

describe("the emoji pack dialog", () => {
  it("shows the pack's count and first 60 emoji, adds it and turns into Added", async () => {
    await open();
    expect(screen.getByRole("dialog", { name: "Cats" })).toBeTruthy();
    expect(screen.getByText("70 emoji")).toBeTruthy();
    expect(document.querySelectorAll(".tw-pack-dialog-grid > span")).toHaveLength(60);
    expect(document.querySelector(".tw-pack-dialog-grid > span")?.getAttribute("title")).toBe(":cat0:");
    expect(buttons()).toEqual(["Report pack", "Close", "Add to my emoji"]);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Add to my emoji" })));
    expect(world.saved).toEqual([ref]);
    expect(buttons()).toContain("Added (disabled)");
  });

  it.each([
    ["a blocked pack", { pack: pack({ blocked: true }) }, {}, "Emoji not available", ["Close"]],
    ["a pack that fails to load", { pack: null }, {}, "Emoji not available", ["Close"]],
    ["an official pack", { pack: pack({ official: true, title: "" }) }, {}, "Emoji pack", ["Close"]],
    ["the user's own message", {}, { mine: true }, "Cats", ["Close", "Add to my emoji"]],
    ["a reference without its key", {}, { ref: { c: ref.c, p: ref.p, i: ref.i } }, "Cats", ["Report pack", "Close"]],
    ["a pack the user has", { had: true }, {}, "Cats", ["Report pack", "Close", "Added (disabled)"]],
  ] as const)("for %s", async (_, fields, props, title, shown) => {
    Object.assign(world, fields);
    await open(props);
    expect(screen.getByRole("dialog", { name: title })).toBeTruthy();
    expect(buttons()).toEqual(shown);
  });

  it("reports the pack with its sender, then hides the report button; a failed add shows the alert", async () => {
    await open();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Report pack" })));
    expect(world.reports).toEqual([{ userId: "bob-id", reason: "abuse", packId: PACK_ID }]);
    expect(screen.getByRole("status").textContent).toBe("Reported. Thank you.");
    expect(buttons()).toEqual(["Close", "Add to my emoji"]);
    world.saveFails = true;
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Add to my emoji" })));
    expect(screen.getByRole("alert").textContent).toBe("That didn’t work. Try again.");
  });
});
