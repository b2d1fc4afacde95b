// The passcode rule, the wait after wrong tries, and the auto-lock choices.
import { textTable } from "../i18n/textTable";

/** Consecutive wrong passcodes after which a vault with `wipeAfterFailures` wipes itself. */
export const WIPE_AFTER = 10;

/** All ASCII digits and at least 4 long, or at least 6 UTF-16 code units of any kind; as typed. */
export function passcodeAcceptable(text: string): boolean {
  return /^[0-9]{4,}$/.test(text) || text.length >= 6;
}

/** Seconds to wait after n consecutive failures: none below 3, then 30 doubling up to an hour. */
export function backoffSeconds(failures: number): number {
  return failures < 3 ? 0 : Math.min(30 * 2 ** (failures - 3), 3600);
}

/** Auto-lock times in seconds; 0 locks when the page is hidden. */
export const AUTO_LOCK_OPTIONS = textTable([
  { value: 60, label: "1 min" },
  { value: 300, label: "5 min" },
  { value: 3600, label: "1 hour" },
  { value: 18_000, label: "5 hours" },
  { value: 0, label: "When hidden" },
]);
