// "/v1/auth/unlock/password/...": an OPAQUE login that answers the password escrow of the history
// key; 3 tries per account in 15 minutes.
import { authenticate } from "../auth.ts";
import { badRequest, objectBody, ok, ServiceError, type Router } from "../http.ts";
import type { Password } from "../account-security.ts";
import { flowExpired, flowIdField, opaqueMessageField } from "../sign-in-fields.ts";
import type { Store } from "../store.ts";

const noPassword = () => new ServiceError(409, "no_password", "This account has no password.");
const tooManyTries = (retryAfter: number) =>
  new ServiceError(429, "too_many_tries", "Too many wrong passwords.", { retryAfter });
const wrongPassword = (remaining: number) => new ServiceError(400, "invalid_password", "The password is not correct.", { remaining });

interface LoginOwner {
  accountId: string;
  sessionId: string;
}

/** Starts an OPAQUE login of the session with the body's `ke1`, counting one of the account's tries. */
export async function startPasswordLogin(store: Store, owner: LoginOwner, body: Record<string, unknown>) {
  const logins = store.passwordLogins;
  const ke1 = opaqueMessageField(body.ke1, "ke1");
  const password = store.security.of(owner.accountId).password;
  if (!password) throw noPassword();
  const now = store.now();
  const admission = logins.tries.take(owner.accountId, now);
  if (!admission.admitted) throw tooManyTries(admission.retryAfterSeconds);
  const started = await logins.start(owner.accountId, owner.sessionId, password.record, ke1, now);
  if (!started) throw badRequest("ke1 is not a login request.");
  return { flowId: started.login.id, ke2: started.ke2, left: admission.left };
}

/** Finishes the session's login with the body's `ke3`; answers the password when it was proved. */
export function finishPasswordLogin(store: Store, owner: LoginOwner, body: Record<string, unknown>): Password {
  const logins = store.passwordLogins;
  const flowId = flowIdField(body.flowId);
  const ke3 = opaqueMessageField(body.ke3, "ke3");
  const now = store.now();
  const login = logins.take(flowId, owner.sessionId, now);
  if (!login) throw flowExpired();
  const password = store.security.of(owner.accountId).password;
  if (!password) throw noPassword();
  if (!logins.finish(login, ke3)) {
    store.events.add(owner.accountId, "password_failed", now);
    throw wrongPassword(logins.tries.left(owner.accountId, now));
  }
  logins.tries.forget(owner.accountId);
  return password;
}

export function addPasswordUnlockRoutes(router: Router, store: Store): void {
  const ownerOf = (request: Parameters<typeof authenticate>[0]) => {
    const { account, session } = authenticate(request, store);
    return { accountId: account.id, sessionId: session.id };
  };

  router.add("POST", "/v1/auth/unlock/password/start", async (request) =>
    ok(await startPasswordLogin(store, ownerOf(request), objectBody(request))),
  );

  router.add("POST", "/v1/auth/unlock/password/finish", (request) =>
    ok({ historyKey: finishPasswordLogin(store, ownerOf(request), objectBody(request)).escrow }),
  );
}
