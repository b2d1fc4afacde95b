// "/v1/official": the official channel of the caller's account.
import { authenticate } from "../auth.ts";
import { optionalBoolean } from "../body-fields.ts";
import { badRequest, noContent, objectBody, ok, type Router } from "../http.ts";
import type { Store } from "../store.ts";

export function addOfficialRoutes(router: Router, store: Store): void {
  router.add("GET", "/v1/official", (request) => {
    const { account } = authenticate(request, store);
    const { messages, muted, unread } = store.official.view(account.id);
    return ok({
      messages: messages.map(({ id, body, createdAt }) => ({ id, body, createdAt: new Date(createdAt).toISOString() })),
      muted,
      unread,
    });
  });

  router.add("PUT", "/v1/official/prefs", (request) => {
    const { account } = authenticate(request, store);
    const body = objectBody(request);
    const read = optionalBoolean(body.read, "read");
    const muted = optionalBoolean(body.muted, "muted");
    if (read === false) throw badRequest("read can only be true.");
    if (read === undefined && muted === undefined) throw badRequest("read or muted is required.");
    if (read) store.official.markRead(account.id);
    if (muted !== undefined) store.official.setMuted(account.id, muted);
    return noContent();
  });
}
