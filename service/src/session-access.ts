// Who may act on the account's sessions and sign-ins: a confirmed session of the same account.
import type { Caller } from "./auth.ts";
import { ServiceError } from "./http.ts";
import type { SessionRecord, Store } from "./store.ts";

export const notConfirmed = () =>
  new ServiceError(403, "not_confirmed", "Confirm this device from another device of your account first.");
const notYours = () => new ServiceError(403, "forbidden", "This is not a session of your account.");
const noSession = () => new ServiceError(404, "not_found", "There is no such session.");

export function requireConfirmed(caller: Caller): void {
  if (!caller.session.confirmed) throw notConfirmed();
}

/** The session of the id, when the caller is a confirmed session of its account. */
export function sessionForConfirmedCaller(store: Store, caller: Caller, sessionId: string): SessionRecord {
  requireConfirmed(caller);
  const session = store.session(sessionId);
  if (!session) throw noSession();
  if (session.accountId !== caller.account.id) throw notYours();
  return session;
}
