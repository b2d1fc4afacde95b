import { describe, expect, it } from "vitest";
import { testPack as pack } from "../emoji/testing/test-pack";
import { offeredFrom } from "./offered-emoji";

describe("the custom emoji a chat offers", () => {
  const packs = [
    pack("own", { own: true, title: "" }, ["cat", "dog"]),
    pack("blocked", { blocked: true }, ["owl"]),
    pack("empty", {}, []),
    pack("official", { official: true }, ["cat", "star"]),
  ];

  it.each([
    ["the main identity's chat", null, ["own", "official"], { ":cat:": "own", ":dog:": "own", ":star:": "official" }],
    ["a persona chat: official packs only", "persona-1", ["official"], { ":cat:": "official", ":star:": "official" }],
  ])("%s", (_, as, groups, refs) => {
    const offered = offeredFrom(packs, { as });
    expect(offered.groups.map((group) => group.id)).toEqual(groups);
    expect(Object.fromEntries([...offered.refs].map(([code, found]) => [code, found.p]))).toEqual(refs);
  });

  it("names an untitled pack, and offers each item by its code", () => {
    const [own] = offeredFrom(packs, { as: null }).groups;
    expect(own!.label).toBe("Emoji pack");
    expect(own!.items.map((item) => [item.value, item.label])).toEqual([
      [":cat:", ":cat:"],
      [":dog:", ":dog:"],
    ]);
  });
});
