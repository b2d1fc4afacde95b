export type Language = "en" | "ar";

let current: Language | null = null;

function languageOfRoot(): Language {
  return typeof document !== "undefined" && document.documentElement.lang === "ar" ? "ar" : "en";
}

/** The language of every lookup: read from the root element at first use, then as last set. */
export function currentLanguage(): Language {
  if (current === null) current = languageOfRoot();
  return current;
}

export function setLanguage(language: Language): void {
  current = language;
}
