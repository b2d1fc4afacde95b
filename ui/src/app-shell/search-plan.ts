// Which search sections run for a query, the chats it matches, and dropping stale answers.
import { badgesOf } from "../badges";
import type { Chat } from "../engine/chat";
import { translate } from "../i18n";

export const PEOPLE_DELAY = 250;
export const MESSAGES_DELAY = 300;
export const MESSAGES_MIN_CHARS = 2;
export const MESSAGE_RESULTS = 40;

const PEOPLE_QUERY = /^@?[A-Za-z0-9_]{3,32}$/;

export interface SearchPlan {
  /** The text for matching: trimmed, lower-cased, one leading "@" removed. */
  match: string;
  /** The user name for `searchUsers`, or null when the people section does not run. */
  people: string | null;
  messages: boolean;
}

/** null while the trimmed text is empty (the folders and list are shown). */
export function searchPlan(text: string): SearchPlan | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  const match = trimmed.toLowerCase().replace(/^@/, "");
  return {
    match,
    people: PEOPLE_QUERY.test(trimmed) ? trimmed.replace(/^@/, "") : null,
    messages: match.length >= MESSAGES_MIN_CHARS,
  };
}

/** Every chat whose peer's user name or name (anonymous label for an anonymous peer) holds the query. */
export function matchingChats(chats: readonly Chat[], match: string, profileName: (userId: string) => string | undefined): Chat[] {
  return chats.filter((chat) => {
    if (!chat.peer) return "saved messages".includes(match) || translate("Saved Messages").toLowerCase().includes(match);
    const name = badgesOf(chat.peer.badges).anonymous ?? profileName(chat.peer.id) ?? "";
    return chat.peer.username.toLowerCase().includes(match) || name.toLowerCase().includes(match);
  });
}

export type PanelStatus = "results" | "searching" | "none";

/** "Searching…" while people are searched or messages not yet answered; else "No results.". */
export function panelStatus(anyResults: boolean, plan: SearchPlan, peopleRunning: boolean, messagesAnswered: boolean): PanelStatus {
  if (anyResults) return "results";
  if (peopleRunning || (plan.messages && !messagesAnswered)) return "searching";
  return "none";
}

/** Answers count only for the latest question asked. */
export class LatestOnly {
  private asked = 0;

  ask(): number {
    this.asked += 1;
    return this.asked;
  }

  isCurrent(question: number): boolean {
    return question === this.asked;
  }
}
