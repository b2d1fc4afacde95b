// "/v1/accounts/...": the signed-in account.
import { authenticate } from "../auth.ts";
import { ok, type Router } from "../http.ts";
import type { Store } from "../store.ts";

export function addAccountRoutes(router: Router, store: Store): void {
  router.add("GET", "/v1/accounts/me", (request) => ok(authenticate(request, store).account));
}
