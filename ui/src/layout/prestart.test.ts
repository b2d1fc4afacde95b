import { afterEach, describe, expect, it } from "vitest";
import { prestartScriptText } from "../../build-tools/root-layout";

const script = prestartScriptText();

const root = document.documentElement;
const WRITTEN = { lang: "en", dir: "ltr", "data-theme": "vault" };
const ATTRIBUTES = ["lang", "dir", "data-theme", "data-accent", "data-text", "data-motion"] as const;

function loadPage(stored: string | null): Record<string, string | null> {
  for (const name of ATTRIBUTES) root.removeAttribute(name);
  for (const [name, value] of Object.entries(WRITTEN)) root.setAttribute(name, value);
  if (stored === null) localStorage.removeItem("tw-appearance");
  else localStorage.setItem("tw-appearance", stored);
  new Function(script)();
  return Object.fromEntries(ATTRIBUTES.map((name) => [name, root.getAttribute(name)]));
}

const DEFAULTS = {
  lang: "en",
  dir: "ltr",
  "data-theme": "vault",
  "data-accent": "mint",
  "data-text": "default",
  "data-motion": "full",
};
const UNTOUCHED = { ...WRITTEN, "data-accent": null, "data-text": null, "data-motion": null };

describe("pre-start appearance script", () => {
  afterEach(() => localStorage.clear());

  it.each([
    ["no record", null, DEFAULTS],
    ["an empty record", "{}", DEFAULTS],
    ["Arabic", '{"lang":"ar"}', { ...DEFAULTS, lang: "ar", dir: "rtl" }],
    [
      "every key set",
      '{"theme":"daylight","accent":"violet","text":"larger","reduceMotion":true,"lang":"en"}',
      { ...DEFAULTS, "data-theme": "daylight", "data-accent": "violet", "data-text": "larger", "data-motion": "reduced" },
    ],
    ["auto theme", '{"theme":"auto"}', { ...DEFAULTS, "data-theme": "auto" }],
    ["a capitalised theme falls back alone", '{"theme":"Daylight","accent":"sky"}', { ...DEFAULTS, "data-accent": "sky" }],
    ["reduceMotion as a text", '{"reduceMotion":"true"}', DEFAULTS],
    ["unknown language", '{"lang":"fr","text":"small"}', { ...DEFAULTS, "data-text": "small" }],
    ["a JSON value that is not an object", "7", DEFAULTS],
    ["the text null", "null", UNTOUCHED],
    ["text that is not JSON", "[", UNTOUCHED],
    ["an empty text", "", UNTOUCHED],
  ])("%s", (_case, stored, expected) => {
    expect(loadPage(stored)).toEqual(expected);
  });

  it("keeps the written attributes when storage cannot be read", () => {
    const getItem = Storage.prototype.getItem;
    Storage.prototype.getItem = () => {
      throw new DOMException("denied", "SecurityError");
    };
    try {
      expect(loadPage(null)).toEqual(UNTOUCHED);
    } finally {
      Storage.prototype.getItem = getItem;
    }
  });
});
