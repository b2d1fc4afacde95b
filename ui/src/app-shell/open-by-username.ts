// Opening a chat by a submitted user name: the main identity's existing chat, else the start-as choice.
import { ApiError } from "../api/api-error";
import type { Chat } from "../engine/chat";
import { openChatWithUsername } from "../engine/chats";
import { NotInChatYet } from "../engine/errors";
import { createPersona } from "../engine/personas";
import { translate } from "../i18n";
import { submittedUsername } from "./fragments";

export type UsernameOpening = { kind: "existing"; chatId: string } | { kind: "ask"; username: string };

/** What a submitted text opens; null when it is no user name (then nothing happens). */
export function openingFor(text: string, chats: readonly Chat[]): UsernameOpening | null {
  const username = submittedUsername(text);
  if (username === null) return null;
  const wanted = username.toLowerCase();
  const existing = chats.find((chat) => chat.as === null && chat.kind === "direct" && chat.peer?.username.toLowerCase() === wanted);
  return existing ? { kind: "existing", chatId: existing.id } : { kind: "ask", username };
}

export type StartChoice = "me" | "anonymous";

export interface ChatStarters {
  asMe: (username: string) => Promise<Chat>;
  anonymously: (username: string) => Promise<Chat>;
}

export const ENGINE_STARTERS: ChatStarters = { asMe: openChatWithUsername, anonymously: createPersona };

export function startChat(username: string, choice: StartChoice, starters: ChatStarters = ENGINE_STARTERS): Promise<Chat> {
  return choice === "me" ? starters.asMe(username) : starters.anonymously(username);
}

/** The start-as dialog's error: "No one uses @{name}." for a 404, the service's or engine's own text, else a general one. */
export function startErrorText(error: unknown, username: string): string {
  if (error instanceof ApiError && error.status === 404) return translate("No one uses @{name}.", { name: username });
  if (error instanceof ApiError || error instanceof NotInChatYet) return error.message;
  return translate("Could not start the chat.");
}
