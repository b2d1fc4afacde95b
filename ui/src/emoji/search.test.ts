import { describe, expect, it } from "vitest";
import { searchEmoji, searchWords, type CustomGroup, type SearchSection } from "./search";

const chat = { mode: "chat" as const, builtins: true, custom: [] };
const values = (sections: SearchSection[], id: string) => sections.find((section) => section.id === id)?.items.map((item) => item.value) ?? [];

describe("emoji search", () => {
  it("lists the star symbols in gold and rose gold, glowing first, then the emoji with both words", () => {
    const sections = searchEmoji("  Gold   STAR ", chat);
    const starShapes = ["star", "softstar", "star4", "star6", "star8", "northstar", "sparkles", "shooting"];
    expect(values(sections, "velmor")).toEqual(
      starShapes.flatMap((shape) => [`:ssg_${shape}_gold:`, `:ssg_${shape}_rosegold:`, `:ss_${shape}_gold:`, `:ss_${shape}_rosegold:`]),
    );
    expect(sections[0]!.id).toBe("velmor");
    for (const section of sections.filter((section) => section.id !== "velmor")) {
      for (const item of section.items) expect(item.label.toLowerCase()).toMatch(/gold/);
    }
  });

  it("finds the first 96 symbols for the product word, and at most 96 of each built-in kind", () => {
    const sections = searchEmoji("velmor", chat);
    expect(sections.map((section) => section.id)).toEqual(["velmor"]);
    expect(values(sections, "velmor")).toHaveLength(96);
    expect(values(sections, "velmor").slice(0, 2)).toEqual([":ssg_star_gold:", ":ssg_star_silver:"]);
    for (const section of searchEmoji("e", chat)) expect(section.items.length).toBeLessThanOrEqual(96);
  });

  it("matches inside words, so hea finds hearts in every section", () => {
    const sections = searchEmoji("hea", chat);
    expect(sections.map((section) => section.id)).toEqual(["velmor", "animated", "3d", "emoji"]);
    expect(values(sections, "animated")).toContain("❤️");
    expect(values(sections, "3d")).toContain(":f3_2764_fe0f:");
    // the plain section holds only emoji without an animated file
    expect(values(sections, "emoji")).not.toContain("❤️");
  });

  it("finds a keyword written with capitals in the data", () => {
    expect(values(searchEmoji("christmas", chat), "animated").concat(values(searchEmoji("christmas", chat), "emoji"))).toContain("🎄");
    expect(values(searchEmoji("Japanese", chat), "3d")).toContain(":f3_1f201:");
  });

  it("shows nothing for a blank text, and no section when nothing matches", () => {
    expect(searchEmoji("   ", chat)).toEqual([]);
    expect(searchEmoji("zzqx", chat)).toEqual([]);
    expect(searchWords(" A\tb  c ")).toEqual(["a", "b", "c"]);
  });

  it("leaves out blocked emoji, plain emoji and builtins as the mode asks", () => {
    const status = searchEmoji("check", { ...chat, mode: "status" });
    expect(status.map((section) => section.id)).not.toContain("emoji");
    expect(status.flatMap((section) => section.items.map((item) => item.value))).not.toContain("✅");
    expect(values(status, "3d")).not.toContain(":f3_2705:");
    expect(values(searchEmoji("check", chat), "3d")).toContain(":f3_2705:");
    expect(values(searchEmoji("shield", { ...chat, mode: "status" }), "3d")).not.toContain(":f3_1f6e1_fe0f:");
    const plain = searchEmoji("star", { ...chat, builtins: false });
    expect(plain.map((section) => section.id)).not.toContain("velmor");
    expect(plain.map((section) => section.id)).not.toContain("3d");
  });

  it("finds every matching custom item by label or value, without a limit", () => {
    const items = Array.from({ length: 120 }, (_, at) => ({ value: `:cat_${at}:`, label: `:cat_${at}:`, node: null }));
    const custom: CustomGroup[] = [{ id: "p1", label: "Cats", icon: null, items: [...items, { value: ":party:", label: "Party Time", node: null }] }];
    expect(values(searchEmoji("cat_", { ...chat, custom }), "custom")).toHaveLength(120);
    expect(values(searchEmoji("party time", { ...chat, custom }), "custom")).toEqual([":party:"]);
  });
});
