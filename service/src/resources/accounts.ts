// "/v1/accounts/...": the signed-in account, its user name and how long it may stay away.
import { authenticate } from "../auth.ts";
import { oneOfField } from "../body-fields.ts";
import { noContent, objectBody, ok, type Router } from "../http.ts";
import { requireConfirmed } from "../session-access.ts";
import { DEFAULT_INACTIVE_DELETE_MONTHS, DEFAULT_SESSION_TTL_DAYS, type Account, type Store } from "../store.ts";
import { isTaken, USERNAME } from "../usernames.ts";
import { badUsername, taken } from "./sign-up.ts";

const INACTIVE_DELETE_MONTHS = [1, 3, 6, 12] as const;

/** The account record with what it has to open the history key and its settings. */
export function accountView(store: Store, account: Account): Account {
  const credentials = store.security.of(account.id);
  return {
    ...account,
    hasPassword: credentials.password !== undefined,
    hasRecoveryKey: credentials.recoveryEscrow !== undefined,
    profileLink: true,
    inactiveDeleteMonths: account.inactiveDeleteMonths ?? DEFAULT_INACTIVE_DELETE_MONTHS,
    sessionTtlDays: account.sessionTtlDays ?? DEFAULT_SESSION_TTL_DAYS,
  };
}

export function addAccountRoutes(router: Router, store: Store): void {
  router.add("GET", "/v1/accounts/me", (request) => ok(accountView(store, authenticate(request, store).account)));

  router.add("PUT", "/v1/accounts/me/username", (request) => {
    const caller = authenticate(request, store);
    requireConfirmed(caller);
    const username = objectBody(request).username;
    if (typeof username !== "string" || !USERNAME.test(username)) throw badUsername();
    if (isTaken(store, username, caller.account.id)) throw taken();
    if (username !== caller.account.username) store.events.add(caller.account.id, "username_changed", store.now());
    caller.account.username = username;
    return ok(accountView(store, caller.account));
  });

  router.add("PUT", "/v1/accounts/me/inactivity", (request) => {
    const caller = authenticate(request, store);
    requireConfirmed(caller);
    caller.account.inactiveDeleteMonths = oneOfField(objectBody(request).months, "months", INACTIVE_DELETE_MONTHS);
    return noContent();
  });
}
