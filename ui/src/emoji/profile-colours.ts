// The profile colours a user may choose for their avatar, in their order, with their names.
import { textTable, translate } from "../i18n";

const COLOUR_NAMES = textTable({
  mint: "Mint",
  sky: "Sky",
  violet: "Violet",
  coral: "Coral",
  amber: "Amber",
  rose: "Rose",
  teal: "Teal",
} as const);

export type ProfileColour = keyof typeof COLOUR_NAMES;
export const PROFILE_COLOURS = Object.keys(COLOUR_NAMES) as ProfileColour[];

export function profileColourName(colour: ProfileColour): string {
  return translate(COLOUR_NAMES[colour]);
}
