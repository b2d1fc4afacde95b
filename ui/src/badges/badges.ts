// The badge record of a user or chat as the service sends it, read field by field.
import type { components } from "../../../docs/api/schema";

export type BadgeLabel = components["schemas"]["BadgeLabel"];
/** `premium` is the star-badge flag; `label` a label given by the service team; `anonymous` a persona's alias. */
export type Badges = components["schemas"]["BadgeRecord"];

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const text = (value: unknown) => (typeof value === "string" && value !== "" ? value : undefined);

function labelOf(value: unknown): BadgeLabel | undefined {
  if (!isRecord(value)) return undefined;
  const labelText = text(value.text);
  if (!labelText) return undefined;
  const label: BadgeLabel = { text: labelText };
  const tone = text(value.tone);
  const description = text(value.description);
  if (tone) label.tone = tone;
  if (description) label.description = description;
  return label;
}

/** The known fields of a badge record; anything of the wrong kind is left out. */
export function badgesOf(record: unknown): Badges {
  if (!isRecord(record)) return {};
  const badges: Badges = {};
  for (const flag of ["verified", "premium", "staff", "glow"] as const) if (record[flag] === true) badges[flag] = true;
  for (const field of ["emojiStatus", "colour", "ownLabel", "anonymous"] as const) {
    const value = text(record[field]);
    if (value) badges[field] = value;
  }
  const label = labelOf(record.label);
  if (label) badges.label = label;
  return badges;
}

export type LabelTone = "good" | "info" | "warning" | "danger";

export function labelTone(label: BadgeLabel): LabelTone {
  const tone = label.tone;
  return tone === "good" || tone === "warning" || tone === "danger" ? tone : "info";
}

const COLOUR_INDEX: Record<string, number> = { amber: 1, sky: 2, violet: 3, rose: 4, mint: 5, teal: 7, coral: 8 };

/** The avatar colour of the profile colour; none without one. */
export function profileColourIndex(badges: Badges | Record<string, unknown> | undefined): number | undefined {
  const colour = badgesOf(badges).colour;
  if (colour === undefined) return undefined;
  return COLOUR_INDEX[colour] ?? 6;
}
