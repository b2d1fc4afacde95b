// "/v1/accounts/me/delete": the account goes after re-authentication, with its sessions (and their
// devices), credentials, profile, contacts, blocks, settings and notices.
import { noContent, objectBody, type Router } from "../http.ts";
import type { Store } from "../store.ts";
import { confirmedOwner, redeemReauth } from "./reauth.ts";

function deleteAccount(store: Store, accountId: string): void {
  store.revokeSessions(accountId);
  store.security.forget(accountId);
  store.profiles.forget(accountId);
  store.contacts.forget(accountId);
  store.blocks.forget(accountId);
  store.events.forget(accountId);
  store.privacy.delete(accountId);
  store.badges.delete(accountId);
  store.teamBadges.delete(accountId);
  store.accounts.delete(accountId);
}

export function addAccountDeletionRoutes(router: Router, store: Store): void {
  router.add("POST", "/v1/accounts/me/delete", (request) => {
    const owner = confirmedOwner(request, store);
    redeemReauth(store, owner, objectBody(request).reauthToken);
    deleteAccount(store, owner.accountId);
    return noContent();
  });
}
