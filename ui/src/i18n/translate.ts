import { currentLanguage } from "./language";
import { fillPlaceholders, type PlaceholderValues } from "./placeholders";
import { TEXTS } from "./texts";

export function translate(text: string, values?: PlaceholderValues): string {
  const language = currentLanguage();
  const table = language === "en" ? undefined : TEXTS[language];
  return fillPlaceholders(table?.[text] ?? text, values);
}

/** Index of the Arabic form for a count: zero, one, two, few, many, other. */
export function arabicPluralForm(count: number): 0 | 1 | 2 | 3 | 4 | 5 {
  if (count === 0) return 0;
  if (count === 1) return 1;
  if (count === 2) return 2;
  const rest = count % 100;
  if (rest >= 3 && rest <= 10) return 3;
  if (rest >= 11 && rest <= 99) return 4;
  return 5;
}

export function plural(count: number, singular: string, pluralWord: string): string {
  if (currentLanguage() === "ar") {
    const forms = TEXTS.ar[`${singular}|${pluralWord}`]?.split("|");
    if (forms && forms.length === 6) {
      return fillPlaceholders(forms[arabicPluralForm(count)] ?? "", { n: count });
    }
  }
  return `${count} ${translate(count === 1 ? singular : pluralWord)}`;
}
