// "/v1/blocks": the users the caller identity has blocked, and unblocking one.
import { acting, notFound } from "../chat-access.ts";
import { noContent, ok, type Router } from "../http.ts";
import type { Store } from "../store.ts";
import { userSummary } from "../user-summaries.ts";

export function addBlockRoutes(router: Router, store: Store): void {
  router.add("GET", "/v1/blocks", (request) => {
    const { identity } = acting(request, store);
    const blocked = store.blocks.blockedBy(identity).flatMap((userId) => {
      const user = userSummary(store, userId);
      return user ? [{ userId, username: user.username }] : [];
    });
    return ok({ blocked });
  });

  router.add("DELETE", "/v1/blocks/{userId}", (request) => {
    const { identity } = acting(request, store);
    if (!store.blocks.unblock(identity, request.params.userId ?? "")) throw notFound();
    return noContent();
  });
}
