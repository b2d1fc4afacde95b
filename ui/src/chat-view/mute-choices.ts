// How long a chat's notifications can be muted from the chat info, and the time each choice sets.
import { textTable } from "../i18n";

/** "Always" mutes until this moment. */
export const MUTED_FOREVER = "9999-12-31T00:00:00Z";

const LABELS = textTable({ "3600": "1 hour", "28800": "8 hours", "604800": "1 week", always: "Always" });

export type MuteChoice = keyof typeof LABELS;

/** The choices in their order (whole-number keys come first, ascending), with their English labels. */
export const MUTE_CHOICES = (Object.keys(LABELS) as MuteChoice[]).map((value) => ({ value, label: LABELS[value] }));

/** The `mutedUntil` a choice sends, as an ISO 8601 text. */
export function mutedUntilOf(choice: MuteChoice, now: number = Date.now()): string {
  const until = choice === "always" ? Date.parse(MUTED_FOREVER) : now + Number(choice) * 1000;
  return new Date(until).toISOString();
}
