import { ApiError } from "../api/api-error";
import { translate } from "../i18n";

export const isAbortError = (error: unknown): boolean => error instanceof DOMException && error.name === "AbortError";

/** The error line of a failed sign-in step; null for a cancelled one. */
export function signInErrorText(error: unknown): string | null {
  if (error instanceof ApiError) {
    if (error.status === 429 && error.retryAfter !== undefined) {
      return `${error.message} ${translate("Try again in {n} min.", { n: Math.ceil(error.retryAfter / 60) })}`;
    }
    return error.message;
  }
  if (isAbortError(error)) return null;
  return translate("Something went wrong. Check your connection and try again.");
}
