// "/v1/privacy": the account's privacy settings.
import { authenticate } from "../auth.ts";
import { ok, type Router } from "../http.ts";
import { DEFAULT_PRIVACY, type Store } from "../store.ts";

export function addPrivacyRoutes(router: Router, store: Store): void {
  router.add("GET", "/v1/privacy", (request) => {
    const { account } = authenticate(request, store);
    return ok(store.privacy.get(account.id) ?? DEFAULT_PRIVACY);
  });
}
