// The new-chat dialog's contacts, its query, which entries it shows, its status line and its Enter rule.
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import type { FoundUser } from "../engine/people";
import { translate } from "../i18n";
import { peerProfile } from "../profiles/peer-profiles";
import { withSession } from "../session/with-session";

export const PEOPLE_MIN_CHARS = 3;

export interface Contact extends FoundUser {
  /** The profile's name, "" when none or unreadable. */
  name: string;
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

/** The contact entries that name a user with an id and a user name. */
export function contactUsers(body: unknown): FoundUser[] {
  const list = isRecord(body) && Array.isArray(body.contacts) ? (body.contacts as unknown[]) : [];
  return list.flatMap((entry) => {
    const user = isRecord(entry) && isRecord(entry.user) ? entry.user : undefined;
    if (!user || typeof user.id !== "string" || user.id === "" || typeof user.username !== "string" || user.username === "") return [];
    return [{ id: user.id, username: user.username, badges: isRecord(user.badges) ? user.badges : {} }];
  });
}

/** GET "/v1/contacts", each named from its profile; a failure gives none. */
export async function loadContacts(readProfile: (userId: string) => Promise<{ name: string }> = peerProfile): Promise<Contact[]> {
  let users: FoundUser[];
  try {
    users = contactUsers(await withSession(() => expectData(apiClient().GET("/v1/contacts"))));
  } catch {
    return [];
  }
  return Promise.all(users.map(async (user) => ({ ...user, name: (await readProfile(user.id).catch(() => undefined))?.name ?? "" })));
}

/** The field's text trimmed, without one leading "@", lower-cased. */
export function newChatQuery(text: string): string {
  return text.trim().replace(/^@/, "").toLowerCase();
}

export function matchingContacts(contacts: readonly Contact[], query: string): Contact[] {
  return contacts.filter((contact) => contact.username.toLowerCase().includes(query) || contact.name.toLowerCase().includes(query));
}

/** The people search's results that are not among the contacts shown. */
export function otherPeople(found: readonly FoundUser[], shown: readonly Contact[]): FoundUser[] {
  const ids = new Set(shown.map((contact) => contact.id));
  return found.filter((user) => !ids.has(user.id));
}

const USERNAME = /^[a-z0-9_]{3,32}$/i;

/** Enter: the first contact, else the first person, else the query when it is a user name; else nothing. */
export function enterPick(contacts: readonly FoundUser[], people: readonly FoundUser[], query: string): string | null {
  return contacts[0]?.username ?? people[0]?.username ?? (USERNAME.test(query) ? query : null);
}

export interface StatusInput {
  loaded: boolean;
  anyContacts: boolean;
  anyShown: boolean;
  query: string;
  searching: boolean;
}

/** The status line, or null while there are entries to show. */
export function newChatStatus({ loaded, anyContacts, anyShown, query, searching }: StatusInput): string | null {
  if (!loaded) return translate("Loading…");
  if (anyShown) return null;
  if (query.length >= PEOPLE_MIN_CHARS) return searching ? translate("Searching…") : translate("No one found. Check the username.");
  return anyContacts ? translate("No contacts match.") : translate("Type a username (3 or more letters) to find someone.");
}
