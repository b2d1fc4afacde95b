import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../i18n";
import { presenceLabel, presenceLabels } from "./people";

describe("presenceLabel", () => {
  afterEach(() => setLanguage("en"));

  it.each([
    ["online", "online"],
    ["within_week", "last seen within a week"],
    ["hidden", ""],
    ["toString", ""],
    ["away", ""],
  ])("%s → %j", (status, label) => expect(presenceLabel(status)).toBe(label));

  it("labels every status in Arabic too", () => {
    setLanguage("ar");
    expect(presenceLabels().recently).toBe("آخر ظهور منذ قليل");
    expect(presenceLabels().hidden).toBe("");
  });
});
