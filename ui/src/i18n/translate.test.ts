import { afterEach, describe, expect, it, vi } from "vitest";
import { currentLanguage, setLanguage } from "./language";
import { fillPlaceholders } from "./placeholders";
import { plural, translate } from "./translate";

afterEach(() => setLanguage("en"));

describe("fillPlaceholders", () => {
  it.each([
    ["{n} unread", undefined, "{n} unread"],
    ["{n} unread", { n: 5 }, "5 unread"],
    ["{a} and {b_2}", { a: "x", b_2: 0 }, "x and 0"],
    ["{missing} stays", { other: 1 }, "{missing} stays"],
    ["{n}{n}", { n: 1 }, "11"],
    ["{not valid} {}", { "not valid": 1 }, "{not valid} {}"],
    ["{toString}", {}, "{toString}"],
  ])("%s with %o", (text, values, expected) => {
    expect(fillPlaceholders(text, values)).toBe(expected);
  });
});

describe("translate", () => {
  it.each([
    ["en", "Continue", undefined, "Continue"],
    ["en", "{n} unread", { n: 5 }, "5 unread"],
    ["ar", "Continue", undefined, "متابعة"],
    ["ar", "Cancel", undefined, "إلغاء"],
    ["ar", "Page not found", undefined, "الصفحة غير موجودة"],
    ["ar", "{n} unread", { n: 5 }, "5 غير مقروءة"],
    ["ar", "{n} unread", undefined, "{n} غير مقروءة"],
    ["ar", "A text without an entry {x}", { x: 1 }, "A text without an entry 1"],
  ] as const)("%s: %s", (language, text, values, expected) => {
    setLanguage(language);
    expect(translate(text, values)).toBe(expected);
  });
});

describe("plural", () => {
  const forms: Array<[number, string]> = [
    [0, "0 يوم"],
    [1, "يوم واحد"],
    [2, "يومان"],
    [3, "3 أيام"],
    [10, "10 أيام"],
    [11, "11 يومًا"],
    [99, "99 يومًا"],
    [100, "100 يوم"],
    [101, "101 يوم"],
    [102, "102 يوم"],
    [103, "103 أيام"],
    [111, "111 يومًا"],
  ];
  it.each(forms)("Arabic day|days for %i", (count, expected) => {
    setLanguage("ar");
    expect(plural(count, "day", "days")).toBe(expected);
  });

  it.each([
    ["file", "files", [0, 1, 2, 5, 12], ["0 ملف", "ملف واحد", "ملفان", "5 ملفات", "12 ملفًا"]],
    ["person", "people", [0, 1, 2, 5, 12], ["0 شخص", "شخص واحد", "شخصان", "5 أشخاص", "12 شخصًا"]],
  ] as const)("Arabic %s|%s", (singular, pluralWord, counts, expected) => {
    setLanguage("ar");
    expect(counts.map((count) => plural(count, singular, pluralWord))).toEqual(expected);
  });

  it.each([
    [1, "1 day"],
    [2, "2 days"],
    [0, "0 days"],
  ])("English for %i", (count, expected) => {
    expect(plural(count, "day", "days")).toBe(expected);
  });

  it("falls back to the English rule with translated words when Arabic has no six-form entry", () => {
    setLanguage("ar");
    expect(plural(2, "Continue", "Cancel")).toBe("2 إلغاء");
    expect(plural(1, "Continue", "Cancel")).toBe("1 متابعة");
  });
});

describe("currentLanguage", () => {
  it("follows the root element until set", async () => {
    vi.resetModules();
    document.documentElement.setAttribute("lang", "ar");
    const fresh = await import("./language");
    expect(fresh.currentLanguage()).toBe("ar");
    fresh.setLanguage("en");
    expect(fresh.currentLanguage()).toBe("en");
    expect(currentLanguage()).toBe("en");
  });
});
