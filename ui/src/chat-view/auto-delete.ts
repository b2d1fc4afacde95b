// The chat's auto-delete choices: the presets, and custom whole hours from 1 to 8760.
import { textTable } from "../i18n";

export const HOUR_SECONDS = 3600;
export const MAX_CUSTOM_HOURS = 8760;
export const CUSTOM_AUTO_DELETE = "custom";

const LABELS = textTable({ "0": "Off", "86400": "1 day", "604800": "1 week", "2592000": "1 month", custom: "Custom" });

export type AutoDeleteChoice = keyof typeof LABELS;

/** The choices in their order (whole-number keys come first, ascending), with their English labels. */
export const autoDeleteOptions = (Object.keys(LABELS) as AutoDeleteChoice[]).map((value) => ({ value, label: LABELS[value] }));

/** The preset equal to the seconds, else "custom". */
export function autoDeleteChoice(seconds: number): AutoDeleteChoice {
  return autoDeleteOptions.find((option) => option.value === String(seconds))?.value ?? CUSTOM_AUTO_DELETE;
}

/** The custom form's first value: the current seconds in rounded hours, empty when off. */
export function customHoursPrefill(seconds: number): string {
  return seconds > 0 ? String(Math.round(seconds / HOUR_SECONDS)) : "";
}

/** The seconds of a typed number of hours; null unless it is a whole number from 1 to 8760. */
export function customHoursSeconds(typed: string): number | null {
  const text = typed.trim();
  if (!/^\d+$/.test(text)) return null;
  const hours = Number(text);
  return hours >= 1 && hours <= MAX_CUSTOM_HOURS ? hours * HOUR_SECONDS : null;
}
