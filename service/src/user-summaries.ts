// Users and personas as others see them.
import { badgeRecord } from "./resources/premium.ts";
import { ServiceError } from "./http.ts";
import type { Account, BadgeRecord, Store } from "./store.ts";

/** What a user who blocked the caller refuses: their messages' chats and their profile. */
export const blockedByUser = () => new ServiceError(403, "blocked", "This person has blocked you.");

export interface UserSummary {
  id: string;
  username: string;
  badges: BadgeRecord;
}

/** An account's summary, or a persona's: its id and its alias as a badge, nothing of its account. */
export function userSummary(store: Store, userId: string): UserSummary | undefined {
  const account = store.accounts.get(userId);
  if (account) return { id: account.id, username: account.username, badges: badgeRecord(store.badges.get(account.id) ?? {}, store.teamBadges.get(account.id)) };
  const persona = store.personas.get(userId);
  if (persona) return { id: persona.id, username: "", badges: { anonymous: persona.name } };
  return undefined;
}

/** The account with this user name, case ignored. */
export function accountByUsername(store: Store, username: string): Account | undefined {
  const wanted = username.toLowerCase();
  for (const account of store.accounts.values()) {
    if (account.username.toLowerCase() === wanted) return account;
  }
  return undefined;
}

/** The account an identity belongs to: its own, or its persona's. */
export function accountIdOf(store: Store, userId: string): string | undefined {
  if (store.accounts.has(userId)) return userId;
  return store.personas.get(userId)?.accountId;
}

/** When the account joined and whether its user name changed in the last 30 days; nothing of it for a persona. */
export function accountFacts(store: Store, userId: string): { memberSince: string | null; usernameChangedRecently: boolean } {
  if (!store.accounts.has(userId)) return { memberSince: null, usernameChangedRecently: false };
  const renamed = store.events.recent(userId, store.now()).some((event) => event.kind === "username_changed");
  return { memberSince: store.joinMonths.get(userId) ?? null, usernameChangedRecently: renamed };
}
