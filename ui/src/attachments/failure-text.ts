// The texts of failed file work: a refused file's own reason, else the place's own fallback.
import { translate } from "../i18n";

const OWN_REASONS = new Set(["BadFile", "NotAllowed"]);

/** The message of a `BadFile` or `NotAllowed`, else the fallback. */
export function fileFailureText(error: unknown, fallback: string): string {
  return error instanceof Error && OWN_REASONS.has(error.name) && error.message !== "" ? error.message : fallback;
}

/** Views that show any error's message (the storage section): its message, else the general text. */
export function anyFailureText(error: unknown): string {
  return error instanceof Error && error.message !== "" ? error.message : translate("Something went wrong. Try again.");
}
