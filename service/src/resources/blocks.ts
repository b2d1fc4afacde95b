// "/v1/blocks": the users the caller identity has blocked, blocking and unblocking one.
import { acting, notFound } from "../chat-access.ts";
import { badRequest, noContent, ok, type Router } from "../http.ts";
import type { Store } from "../store.ts";
import { userSummary } from "../user-summaries.ts";

/** Another user or persona that exists; 404 for an unknown one, 400 for the caller itself. */
export function blockableUser(store: Store, identity: string, userId: unknown): string {
  if (typeof userId !== "string" || !userSummary(store, userId)) throw notFound();
  if (userId === identity) throw badRequest("You can't block or report yourself.");
  return userId;
}

export function addBlockRoutes(router: Router, store: Store): void {
  router.add("GET", "/v1/blocks", (request) => {
    const { identity } = acting(request, store);
    const blocked = store.blocks.blockedBy(identity).flatMap((userId) => {
      const user = userSummary(store, userId);
      return user ? [{ userId, username: user.username }] : [];
    });
    return ok({ blocked });
  });

  router.add("PUT", "/v1/blocks/{userId}", (request) => {
    const { identity } = acting(request, store);
    store.blocks.block(identity, blockableUser(store, identity, request.params.userId));
    return noContent();
  });

  router.add("DELETE", "/v1/blocks/{userId}", (request) => {
    const { identity } = acting(request, store);
    if (!store.blocks.unblock(identity, request.params.userId ?? "")) throw notFound();
    return noContent();
  });
}
