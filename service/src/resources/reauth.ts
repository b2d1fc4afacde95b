// "/v1/auth/reauth/...": a confirmed session proves again who it is, by its password (an OPAQUE login
// with the password unlock's 3 tries per 15 minutes) or by a mailed code, for a single-use token.
import { normalEmail } from "../account-security.ts";
import type { Owner, SessionFlows } from "../account-flows.ts";
import { authenticate, type Caller } from "../auth.ts";
import { badRequest, objectBody, ok, ServiceError, type Router } from "../http.ts";
import { matchesDigest, digestOf } from "../secrets.ts";
import { requireConfirmed } from "../session-access.ts";
import { codeField, emailField, flowExpired, flowIdField } from "../sign-in-fields.ts";
import { CODE_TRIES, newCode } from "../sign-in-flows.ts";
import type { Store } from "../store.ts";
import { tooManyStarts, wrongCode } from "./email-sign-in.ts";
import { finishPasswordLogin, startPasswordLogin } from "./password-unlock.ts";

const reauthExpired = () => new ServiceError(403, "reauth_required", "Please confirm it's you again.");
export const otherEmail = () => new ServiceError(400, "wrong_email", "This is not the email of your account.");

/** The caller as the owner of its flows, when it is a confirmed session. */
export function confirmedOwner(request: Parameters<typeof authenticate>[0], store: Store): Owner & { caller: Caller } {
  const caller = authenticate(request, store);
  requireConfirmed(caller);
  return { caller, accountId: caller.account.id, sessionId: caller.session.id };
}

/** Uses up the caller's re-authentication token of the field; else 403 "reauth_required". */
export function redeemReauth(store: Store, owner: Owner, value: unknown): void {
  if (typeof value !== "string" || value.length > 128) throw badRequest("reauthToken must be a text of at most 128 characters.");
  if (!store.accountFlows.reauthTokens.redeem(value, owner.sessionId, store.now())) throw reauthExpired();
}

/** The caller's live flow named by the `flowId` field; else 410 "flow_expired". */
export function ownFlow<T extends object>(store: Store, flows: SessionFlows<T>, owner: Owner, flowId: unknown) {
  const flow = flows.get(flowIdField(flowId), owner.sessionId, store.now());
  if (!flow) throw flowExpired();
  return flow;
}

/** Counts a wrong code of a flow; the last one ends it. */
export function wrongCodeOf(flow: { id: string; tries: number }, end: (id: string) => void): ServiceError {
  flow.tries -= 1;
  if (flow.tries <= 0) end(flow.id);
  return wrongCode(Math.max(0, flow.tries));
}

/** Mails a new code to the address, within the address's limit of codes. */
export function mailCode(store: Store, email: string): Buffer {
  const now = store.now();
  const admission = store.signIns.emailStarts.take(normalEmail(email), now);
  if (!admission.admitted) throw tooManyStarts(admission.retryAfterSeconds);
  const code = newCode();
  store.mail.send(email, code, now);
  return digestOf(code);
}

export function addReauthRoutes(router: Router, store: Store): void {
  const tokens = store.accountFlows.reauthTokens;
  const mailed = store.accountFlows.emailReauths;

  router.add("POST", "/v1/auth/reauth/start", async (request) =>
    ok(await startPasswordLogin(store, confirmedOwner(request, store), objectBody(request))),
  );

  router.add("POST", "/v1/auth/reauth/finish", (request) => {
    const owner = confirmedOwner(request, store);
    finishPasswordLogin(store, owner, objectBody(request));
    return ok({ reauthToken: tokens.issue(owner, store.now()) });
  });

  router.add("POST", "/v1/auth/reauth/email/start", (request) => {
    const owner = confirmedOwner(request, store);
    const email = emailField(objectBody(request).email);
    const own = store.security.of(owner.accountId).email;
    if (!own || normalEmail(email) !== own) throw otherEmail();
    const flow = mailed.open(owner, { tries: CODE_TRIES, codeDigest: mailCode(store, own) }, store.now());
    return ok({ flowId: flow.id });
  });

  router.add("POST", "/v1/auth/reauth/email/finish", (request) => {
    const owner = confirmedOwner(request, store);
    const body = objectBody(request);
    const code = codeField(body.code);
    const flow = ownFlow(store, mailed, owner, body.flowId);
    if (!matchesDigest(code, flow.codeDigest)) throw wrongCodeOf(flow, (id) => mailed.end(id));
    mailed.end(flow.id);
    return ok({ reauthToken: tokens.issue(owner, store.now()) });
  });
}
