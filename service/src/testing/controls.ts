// "/test/...": controls that exist only in the test service: reset, time travel, fault injection,
// accounts with a session and their sign-in credentials, further sessions of an account, session revocation and the request log.
import { badRequest, noContent, objectBody, ok, type Router } from "../http.ts";
import type { Clock } from "../clock.ts";
import type { RealtimeHub } from "../realtime-hub.ts";
import { accountView } from "../resources/accounts.ts";
import type { Store } from "../store.ts";
import { USERNAME } from "../usernames.ts";
import { parseFault, type Faults } from "./faults.ts";
import type { RequestLog } from "./request-log.ts";
import { applyTestAccountExtras, parseTestAccountExtras } from "./test-accounts.ts";

export interface TestState {
  store: Store;
  clock: Clock;
  faults: Faults;
  log: RequestLog;
  realtime: RealtimeHub;
}

export function addTestControls(router: Router, { store, clock, faults, log, realtime }: TestState): void {
  router.add("POST", "/test/reset", () => {
    store.clear();
    clock.reset();
    faults.clear();
    log.clear();
    realtime.refuseNext(0);
    return noContent();
  });

  router.add("POST", "/test/clock", (request) => {
    const seconds = objectBody(request).advanceSeconds;
    if (typeof seconds !== "number" || !Number.isFinite(seconds) || seconds < 0) throw badRequest("advanceSeconds >= 0");
    clock.advance(seconds);
    return ok({ now: clock.now() });
  });

  router.add("POST", "/test/faults", (request) => {
    faults.add(parseFault(objectBody(request)));
    return noContent();
  });

  router.add("DELETE", "/test/faults", () => {
    faults.clear();
    return noContent();
  });

  router.add("POST", "/test/accounts", async (request) => {
    const body = objectBody(request);
    const username = body.username;
    if (typeof username !== "string" || !USERNAME.test(username)) throw badRequest("Bad user name.");
    const extras = parseTestAccountExtras(store, body);
    const user = store.createAccount(username);
    const answer = await applyTestAccountExtras(store, user.id, extras);
    return ok({ user: accountView(store, user), session: store.openSession(user.id), ...answer });
  });

  router.add("POST", "/test/sessions", (request) => {
    const userId = objectBody(request).userId;
    if (typeof userId !== "string" || !store.accounts.has(userId)) throw badRequest("An account's user id is required.");
    return ok(store.openSession(userId));
  });

  router.add("POST", "/test/sessions/revoke", (request) => {
    const userId = objectBody(request).userId;
    if (typeof userId !== "string") throw badRequest("A user id is required.");
    return ok({ ended: store.revokeSessions(userId) });
  });

  router.add("GET", "/test/requests", () => ok(log.entries()));
}
