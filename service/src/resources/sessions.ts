// "/v1/sessions", ".../confirm", ".../deny": the account's signed-in devices, and the answer to a new one.
import { authenticate } from "../auth.ts";
import { noContent, ok, type Router } from "../http.ts";
import { sessionForConfirmedCaller } from "../session-access.ts";
import type { SessionRecord, Store } from "../store.ts";

const DAY_MS = 24 * 60 * 60_000;

function lastActive(lastUsed: number, now: number): "today" | "this_week" | "this_month" | "older" {
  const days = (now - lastUsed) / DAY_MS;
  if (days < 1) return "today";
  if (days < 7) return "this_week";
  if (days < 30) return "this_month";
  return "older";
}

/** A session as the list shows it; the hand-off fields only to a confirmed caller. */
function sessionView(store: Store, session: SessionRecord, caller: SessionRecord) {
  const request = caller.confirmed ? store.keyRequests.of(session) : undefined;
  return {
    id: session.id,
    deviceName: session.device.name,
    platform: session.device.platform,
    appVersion: session.device.appVersion,
    createdAt: new Date(session.createdAt).toISOString(),
    lastActive: lastActive(session.lastUsed, store.now()),
    confirmed: session.confirmed,
    current: session.id === caller.id,
    needsAnswer: !session.confirmed,
    ...(request ? { keyRequest: request.publicKey, keyCommit: request.commit } : {}),
    ...(request?.reveal ? { keyReveal: request.reveal } : {}),
  };
}

export function addSessionRoutes(router: Router, store: Store): void {
  router.add("GET", "/v1/sessions", (request) => {
    const caller = authenticate(request, store);
    return ok({ sessions: store.sessionsOf(caller.account.id).map((session) => sessionView(store, session, caller.session)) });
  });

  router.add("POST", "/v1/sessions/{id}/confirm", (request) => {
    sessionForConfirmedCaller(store, authenticate(request, store), request.params.id!).confirmed = true;
    return noContent();
  });

  router.add("POST", "/v1/sessions/{id}/deny", (request) => {
    store.endSession(sessionForConfirmedCaller(store, authenticate(request, store), request.params.id!).id);
    return noContent();
  });
}
