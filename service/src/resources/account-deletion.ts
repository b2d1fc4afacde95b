// "/v1/accounts/me/delete": the account goes after re-authentication, with everything of it.
import { noContent, objectBody, type Router } from "../http.ts";
import type { Store } from "../store.ts";
import { confirmedOwner, redeemReauth } from "./reauth.ts";

export function addAccountDeletionRoutes(router: Router, store: Store): void {
  router.add("POST", "/v1/accounts/me/delete", (request) => {
    const owner = confirmedOwner(request, store);
    redeemReauth(store, owner, objectBody(request).reauthToken);
    store.deleteAccount(owner.accountId);
    return noContent();
  });
}
