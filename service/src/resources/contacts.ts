// "/v1/contacts": the caller identity's connections, ending one, and the contact requests to and from it.
import { acting, notFound } from "../chat-access.ts";
import type { ContactRequest } from "../contact-book.ts";
import { noContent, ok, type Router } from "../http.ts";
import type { Store } from "../store.ts";
import { userSummary } from "../user-summaries.ts";

export function addContactRoutes(router: Router, store: Store): void {
  const entry = (request: ContactRequest, userId: string) => {
    const user = userSummary(store, userId);
    return user ? [{ id: request.id, user }] : [];
  };

  router.add("GET", "/v1/contacts", (request) => {
    const { identity } = acting(request, store);
    const users = store.contacts.connectionsOf(identity).flatMap((userId) => userSummary(store, userId) ?? []);
    users.sort((a, b) => a.username.localeCompare(b.username));
    return ok({ contacts: users.map((user) => ({ user })) });
  });

  router.add("GET", "/v1/contacts/requests", (request) => {
    const { identity } = acting(request, store);
    return ok({
      incoming: store.contacts.incoming(identity).flatMap((open) => entry(open, open.fromId)),
      outgoing: store.contacts.outgoing(identity).flatMap((open) => entry(open, open.toId)),
    });
  });

  router.add("DELETE", "/v1/contacts/{userId}", (request) => {
    const { identity } = acting(request, store);
    if (!store.contacts.disconnect(identity, request.params.userId ?? "")) throw notFound();
    return noContent();
  });

  for (const answer of ["accept", "decline"] as const) {
    router.add("POST", `/v1/contacts/requests/{requestId}/${answer}`, (request) => {
      const { identity } = acting(request, store);
      const open = store.contacts.requestTo(identity, request.params.requestId ?? "");
      if (!open) throw notFound();
      store.contacts[answer](open);
      return noContent();
    });
  }
}
