// "/v1/auth/unlock/password/...": an OPAQUE login that answers the password escrow of the history
// key; 3 tries per account in 15 minutes.
import { authenticate } from "../auth.ts";
import { badRequest, objectBody, ok, ServiceError, type Router } from "../http.ts";
import { flowExpired, flowIdField, opaqueMessageField } from "../sign-in-fields.ts";
import type { Store } from "../store.ts";

const noPassword = () => new ServiceError(409, "no_password", "This account has no password.");
const tooManyTries = (retryAfter: number) =>
  new ServiceError(429, "too_many_tries", "Too many wrong passwords.", { retryAfter });
const wrongPassword = (remaining: number) => new ServiceError(400, "invalid_password", "The password is not correct.", { remaining });

export function addPasswordUnlockRoutes(router: Router, store: Store): void {
  const logins = store.passwordLogins;

  router.add("POST", "/v1/auth/unlock/password/start", async (request) => {
    const { account, session } = authenticate(request, store);
    const ke1 = opaqueMessageField(objectBody(request).ke1, "ke1");
    const password = store.security.of(account.id).password;
    if (!password) throw noPassword();
    const now = store.now();
    const admission = logins.tries.take(account.id, now);
    if (!admission.admitted) throw tooManyTries(admission.retryAfterSeconds);
    const started = await logins.start(account.id, session.id, password.record, ke1, now);
    if (!started) throw badRequest("ke1 is not a login request.");
    return ok({ flowId: started.login.id, ke2: started.ke2, left: admission.left });
  });

  router.add("POST", "/v1/auth/unlock/password/finish", (request) => {
    const { account, session } = authenticate(request, store);
    const body = objectBody(request);
    const flowId = flowIdField(body.flowId);
    const ke3 = opaqueMessageField(body.ke3, "ke3");
    const now = store.now();
    const login = logins.take(flowId, session.id, now);
    if (!login) throw flowExpired();
    const password = store.security.of(account.id).password;
    if (!password) throw noPassword();
    if (!logins.finish(login, ke3)) throw wrongPassword(logins.tries.left(account.id, now));
    logins.tries.forget(account.id);
    return ok({ historyKey: password.escrow });
  });
}
