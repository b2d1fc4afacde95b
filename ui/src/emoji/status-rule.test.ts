import { describe, expect, it } from "vitest";
import { LEGACY_STATUS_SHAPES } from "./codes";
import { isShownStatus } from "./status";
import { LEGACY_SHAPE_NAMES, statusAccepted, type StatusCatalogue } from "./status-rule";

describe("the status rule", () => {
  it.each([
    ["an animated emoji with its variation selector", "❤️", true],
    ["the same emoji without it", "❤", true],
    ["an emoji that needs none", "🔥", true],
    ["a symbol code", ":ss_heart_rose:", true],
    ["a glowing symbol code", ":ssg_star_gold:", true],
    ["a catalogue 3D code", ":f3_1f680:", true],
    ["a legacy icon", "icon:crown:mint", true],
    ["a blocked check mark", "✅", false],
    ["a blocked shield with its selector", "🛡️", false],
    ["a blocked shield as a 3D code", ":f3_1f6e1_fe0f:", false],
    ["a blocked check mark as a 3D code", ":f3_2705:", false],
    ["a custom code", ":party:", false],
    ["free text", "Official", false],
    ["two emoji", "🔥🔥", false],
    ["an emoji outside the animated set", "👍", false],
    ["a non-legacy icon shape", "icon:softstar:gold", false],
    ["a non-legacy icon colour", "icon:star:galaxy", false],
    ["an unknown symbol shape", ":ss_blob_gold:", false],
    ["an unknown symbol colour", ":ss_star_plaid:", false],
    ["a 3D code outside the catalogue", ":f3_110000:", false],
    ["an empty value", "", false],
  ])("%s (%s)", (_, value, accepted) => {
    expect(isShownStatus(value)).toBe(accepted);
  });

  it("uses the catalogue it is given, and the page's legacy shapes are the rule's", () => {
    const empty: StatusCatalogue = { animatedCodes: new Set(), threeDCodes: new Set(), symbolShapes: new Set(), symbolColours: new Set() };
    expect(statusAccepted("🔥", empty)).toBe(false);
    expect(statusAccepted(":f3_1f680:", { ...empty, threeDCodes: new Set(["1f680"]) })).toBe(true);
    expect(statusAccepted(`:f3_${"1f468_".repeat(4)}1f466:`, { ...empty, threeDCodes: new Set([`${"1f468_".repeat(4)}1f466`]) })).toBe(false);
    expect([...LEGACY_STATUS_SHAPES]).toEqual([...LEGACY_SHAPE_NAMES]);
  });
});
