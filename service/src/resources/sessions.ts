// "/v1/sessions", ".../confirm", ".../deny", log-outs, the unused-session limit and the security notices:
// the account's signed-in devices, and the answer to a new one.
import { authenticate } from "../auth.ts";
import { oneOfField } from "../body-fields.ts";
import { noContent, objectBody, ok, type Router } from "../http.ts";
import { requireConfirmed, sessionForConfirmedCaller } from "../session-access.ts";
import type { SessionRecord, Store } from "../store.ts";

const SESSION_TTL_DAYS = [7, 30, 90, 180, 365] as const;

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
    const caller = authenticate(request, store);
    store.endSession(sessionForConfirmedCaller(store, caller, request.params.id!).id);
    store.events.add(caller.account.id, "login_denied", store.now());
    return noContent();
  });

  // The caller may always log itself out; another session needs a confirmed caller.
  router.add("DELETE", "/v1/sessions/{id}", (request) => {
    const caller = authenticate(request, store);
    const id = request.params.id!;
    const session = id === caller.session.id ? caller.session : sessionForConfirmedCaller(store, caller, id);
    store.endSession(session.id);
    store.events.add(caller.account.id, "session_terminated", store.now());
    return noContent();
  });

  router.add("POST", "/v1/sessions/terminate-others", (request) => {
    const caller = authenticate(request, store);
    requireConfirmed(caller);
    const others = store.sessionsOf(caller.account.id).filter((session) => session.id !== caller.session.id);
    for (const session of others) store.endSession(session.id);
    if (others.length > 0) store.events.add(caller.account.id, "session_terminated", store.now());
    return ok({ terminated: others.length });
  });

  router.add("PUT", "/v1/sessions/settings", (request) => {
    const caller = authenticate(request, store);
    requireConfirmed(caller);
    caller.account.sessionTtlDays = oneOfField(objectBody(request).ttlDays, "ttlDays", SESSION_TTL_DAYS);
    return noContent();
  });

  router.add("GET", "/v1/sessions/events", (request) => {
    const { account } = authenticate(request, store);
    const events = store.events.recent(account.id, store.now());
    return ok({ events: events.map((event) => ({ id: event.id, kind: event.kind, createdAt: new Date(event.createdAt).toISOString() })) });
  });
}
