// The error line's texts for failed sends and message actions.
import { SEND_ERRORS } from "../engine";
import { translate } from "../i18n";

const SHOWN_BY_NAME = new Set(["NotInChatYet", "NotAllowed"]);

export const isNotInChatYet = (error: unknown): boolean => error instanceof Error && error.name === "NotInChatYet";

/** A failed send or edit: the engine's own refusals as they are, else the connection text. */
export function sendFailureText(error: unknown): string {
  if (error instanceof Error) {
    if (SHOWN_BY_NAME.has(error.name) && error.message !== "") return error.message;
    const own = Object.values(SEND_ERRORS).map((text) => translate(text));
    if (own.includes(error.message)) return error.message;
  }
  return translate("Not sent. Check your connection and try again.");
}

export const actionFailureText = (): string => translate("That didn’t work. Check your connection and try again.");
