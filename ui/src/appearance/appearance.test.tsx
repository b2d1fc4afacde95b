import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { prestartScriptText } from "../../build-tools/root-layout";
import { currentLanguage, setLanguage } from "../i18n";
import { AppearancePane } from "./AppearancePane";
import { applyAppearance, readAppearance, type AppearanceSettings } from "./appearance";

const root = document.documentElement;
const DEFAULTS: AppearanceSettings = { theme: "vault", accent: "mint", text: "default", reduceMotion: false, lang: "en" };

/** What the pre-start script sets from the same record, as appearance settings. */
function readByPrestart(): AppearanceSettings {
  new Function(prestartScriptText())();
  return {
    theme: root.getAttribute("data-theme") as AppearanceSettings["theme"],
    accent: root.getAttribute("data-accent") as AppearanceSettings["accent"],
    text: root.getAttribute("data-text") as AppearanceSettings["text"],
    reduceMotion: root.getAttribute("data-motion") === "reduced",
    lang: root.getAttribute("lang") as AppearanceSettings["lang"],
  };
}

beforeEach(() => {
  localStorage.clear();
  setLanguage("en");
});
afterEach(() => {
  localStorage.clear();
  setLanguage("en");
});

describe("readAppearance and the pre-start script", () => {
  it.each([
    ["no record", null, DEFAULTS],
    ["every key set", '{"theme":"daylight","accent":"coral","text":"larger","reduceMotion":true,"lang":"ar"}', { theme: "daylight", accent: "coral", text: "larger", reduceMotion: true, lang: "ar" }],
    ["automatic theme", '{"theme":"auto"}', { ...DEFAULTS, theme: "auto" }],
    ["an unknown theme", '{"theme":"Daylight","accent":"sky"}', { ...DEFAULTS, accent: "sky" }],
    ["reduceMotion as a text", '{"reduceMotion":"true"}', DEFAULTS],
    ["an unknown language and text size", '{"lang":"fr","text":"huge"}', DEFAULTS],
    ["JSON that is no object", "7", DEFAULTS],
  ])("%s reads alike through both", (_case, stored, expected) => {
    if (stored !== null) localStorage.setItem("tw-appearance", stored);
    expect(readAppearance()).toEqual(expected);
    expect(readByPrestart()).toEqual(expected);
  });

  it.each(["null", "[", ""])("the text %j reads as all defaults", (stored) => {
    localStorage.setItem("tw-appearance", stored);
    expect(readAppearance()).toEqual(DEFAULTS);
  });
});

describe("applyAppearance", () => {
  it("merges the change into the stored record and sets the root; only a new language reloads", () => {
    localStorage.setItem("tw-appearance", '{"theme":"daylight"}');
    const reload = vi.fn();
    applyAppearance({ accent: "violet", reduceMotion: true }, reload);
    expect(JSON.parse(localStorage.getItem("tw-appearance") ?? "")).toEqual({ ...DEFAULTS, theme: "daylight", accent: "violet", reduceMotion: true });
    expect([root.dataset.theme, root.dataset.accent, root.dataset.motion]).toEqual(["daylight", "violet", "reduced"]);
    expect(reload).not.toHaveBeenCalled();

    applyAppearance({ lang: "ar" }, reload);
    expect([root.lang, root.dir, currentLanguage()]).toEqual(["ar", "rtl", "ar"]);
    expect(reload).toHaveBeenCalledOnce();
  });

  it("applies the change when storage refuses it", () => {
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    try {
      applyAppearance({ text: "large" }, vi.fn());
      expect(root.dataset.text).toBe("large");
    } finally {
      setItem.mockRestore();
    }
  });
});

describe("AppearancePane", () => {
  it("shows the stored values and applies a choice", async () => {
    localStorage.setItem("tw-appearance", '{"theme":"auto","accent":"amber"}');
    render(<AppearancePane />);
    expect((screen.getByLabelText("Theme", { selector: "select" }) as HTMLSelectElement).value).toBe("auto");
    expect((screen.getByRole("radio", { name: "Amber" }) as HTMLInputElement).checked).toBe(true);
    expect(screen.getByText("Did the new colours work?")).toBeTruthy();
    act(() => {
      fireEvent.click(screen.getByRole("radio", { name: "Sky" }));
    });
    expect(root.dataset.accent).toBe("sky");
    expect((screen.getByRole("radio", { name: "Sky" }) as HTMLInputElement).checked).toBe(true);
    act(() => {
      fireEvent.click(screen.getByRole("switch", { name: "Reduce animations" }));
    });
    expect(readAppearance()).toMatchObject({ theme: "auto", accent: "sky", reduceMotion: true });
    expect(screen.getByRole("option", { name: "العربية" })).toBeTruthy();
  });
});
