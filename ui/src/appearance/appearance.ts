// The page-local appearance record "tw-appearance": read with the allowed values that the
// pre-start script also uses, and applied to the root element on every change.
import { setLanguage, type Language } from "../i18n";
import { APPEARANCE_VALUES as VALUES } from "../layout/appearance-values";

export const APPEARANCE_KEY = "tw-appearance";

type Choice<K extends keyof typeof VALUES> = (typeof VALUES)[K]["values"][number];

export interface AppearanceSettings {
  theme: Choice<"theme">;
  accent: Choice<"accent">;
  text: Choice<"text">;
  reduceMotion: boolean;
  lang: Language;
}

export const THEMES = VALUES.theme.values;
export const ACCENTS = VALUES.accent.values;
export const TEXT_SIZES = VALUES.text.values;
export const LANGUAGES: readonly Language[] = VALUES.lang.values;

function pick<K extends keyof typeof VALUES>(record: Record<string, unknown>, key: K): Choice<K> {
  const value = record[key];
  const allowed: readonly unknown[] = VALUES[key].values;
  return (allowed.includes(value) ? value : VALUES[key].fallback) as Choice<K>;
}

function storedRecord(): Record<string, unknown> {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(APPEARANCE_KEY) ?? "{}");
    return typeof parsed === "object" && parsed !== null ? (parsed as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

/** The stored record with every missing or unknown value replaced by its default. */
export function readAppearance(): AppearanceSettings {
  const record = storedRecord();
  return {
    theme: pick(record, "theme"),
    accent: pick(record, "accent"),
    text: pick(record, "text"),
    reduceMotion: record.reduceMotion === true,
    lang: pick(record, "lang") as Language,
  };
}

/** Stores the change, applies it at once, and reloads the page when the language changed. */
export function applyAppearance(change: Partial<AppearanceSettings>, reload: () => void = () => window.location.reload()): void {
  const before = readAppearance();
  const next = { ...before, ...change };
  try {
    localStorage.setItem(APPEARANCE_KEY, JSON.stringify(next));
  } catch {
    // the page still shows the change until it is reloaded
  }
  setLanguage(next.lang);
  const root = document.documentElement;
  root.setAttribute("data-theme", next.theme);
  root.setAttribute("data-accent", next.accent);
  root.setAttribute("data-text", next.text);
  root.setAttribute("data-motion", next.reduceMotion ? "reduced" : "full");
  root.setAttribute("lang", next.lang);
  root.setAttribute("dir", next.lang === "ar" ? "rtl" : "ltr");
  if (next.lang !== before.lang) reload();
}
