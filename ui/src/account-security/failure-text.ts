import { translate } from "../i18n";

/** The line shown for a failure: the error's own message, else the general one. */
export function failureText(error: unknown): string {
  if (error instanceof Error && error.message !== "") return error.message;
  return translate("Something went wrong. Try again.");
}
