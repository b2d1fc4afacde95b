// "/v1/accounts/...": the signed-in account.
import { authenticate } from "../auth.ts";
import { ok, type Router } from "../http.ts";
import type { Account, Store } from "../store.ts";

/** The account record with what it has to open the history key. */
export function accountView(store: Store, account: Account): Account {
  const credentials = store.security.of(account.id);
  return { ...account, hasPassword: credentials.password !== undefined, hasRecoveryKey: credentials.recoveryEscrow !== undefined };
}

export function addAccountRoutes(router: Router, store: Store): void {
  router.add("GET", "/v1/accounts/me", (request) => ok(accountView(store, authenticate(request, store).account)));
}
