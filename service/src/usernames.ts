// The rule for user names and whether one is in use, the same at sign-up and on a change.
import type { Store } from "./store.ts";

export const USERNAME = /^[A-Za-z0-9_]{3,32}$/;

/** Whether another account than `exceptId` has the name, in any case. */
export function isTaken(store: Store, username: string, exceptId?: string): boolean {
  const wanted = username.toLowerCase();
  return [...store.accounts.values()].some((account) => account.id !== exceptId && account.username.toLowerCase() === wanted);
}
