// The header's auto-delete timer label: a preset's label, else whole days, else rounded hours.
import { plural, textTable, translate } from "../i18n";

const DAY_SECONDS = 86_400;

const PRESET_LABELS = textTable({ 86400: "1 day", 604800: "1 week", 2592000: "1 month" });
type PresetLabel = (typeof PRESET_LABELS)[keyof typeof PRESET_LABELS];

/** The timer of a chat's auto-delete seconds; null when it is off. */
export function autoDeleteTimer(seconds: number): string | null {
  if (!(seconds > 0)) return null;
  const preset = (PRESET_LABELS as Partial<Record<number, PresetLabel>>)[seconds];
  if (preset !== undefined) return translate(preset);
  if (seconds % DAY_SECONDS === 0) return plural(seconds / DAY_SECONDS, "day", "days");
  return translate("{n} h", { n: Math.round(seconds / 3600) });
}
