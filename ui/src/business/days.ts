// The weekdays: indexed by `day` (0 = Sunday), listed Monday first.
import { textTable, translate } from "../i18n";

export const WEEK_ORDER = [1, 2, 3, 4, 5, 6, 0] as const;

const DAY_NAMES = textTable(["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"]);

/** The translated day names, indexed by `day`. */
export function dayNames(): string[] {
  return DAY_NAMES.map((name) => translate(name));
}
