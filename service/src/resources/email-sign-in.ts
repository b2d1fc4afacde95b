// "/v1/auth/start", "/v1/auth/code...", "/v1/auth/approval/status": sign-in and sign-up by an
// e-mail code, or by a number typed on another device of the account.
import { noContent, objectBody, ok, ServiceError, type Router } from "../http.ts";
import { normalEmail } from "../account-security.ts";
import { atStep, emailFlow, stepAfterEmail } from "../flow-steps.ts";
import { matchesDigest } from "../secrets.ts";
import { codeField, deviceField, emailField } from "../sign-in-fields.ts";
import { CODE_TRIES, type EmailFlow } from "../sign-in-flows.ts";
import type { Store } from "../store.ts";
import { redeemProofOfWork } from "./proof-of-work.ts";

export const tooManyStarts = (retryAfter: number) =>
  new ServiceError(429, "too_many_requests", "Too many codes were asked for this address.", { retryAfter });
export const wrongCode = (remaining: number) => new ServiceError(400, "invalid_code", "That code is not right.", { remaining });
const otherAddress = () => new ServiceError(400, "bad_request", "This is not the address of this login.");

function sendCode(store: Store, flow: EmailFlow): void {
  store.mail.send(flow.email, store.signIns.newCode(flow), store.now());
}

/** Counts a wrong code; the last one ends the flow. */
export function wrongTry(store: Store, flow: EmailFlow): ServiceError {
  flow.tries -= 1;
  if (flow.tries <= 0) store.signIns.end(flow);
  return wrongCode(Math.max(0, flow.tries));
}

export function addEmailSignInRoutes(router: Router, store: Store): void {
  router.add("POST", "/v1/auth/start", (request) => {
    const body = objectBody(request);
    const email = emailField(body.email);
    const device = deviceField(body.device);
    redeemProofOfWork(store, body.pow, "login");
    const now = store.now();
    const admission = store.signIns.emailStarts.take(normalEmail(email), now);
    if (!admission.admitted) throw tooManyStarts(admission.retryAfterSeconds);
    const accountId = store.security.accountOfEmail(email);
    const flow = store.signIns.startEmail(email, device, accountId, now);
    sendCode(store, flow);
    const number = accountId && store.hasConfirmedSession(accountId) ? store.signIns.openApproval(flow) : 0;
    return ok({ flowId: flow.id, number });
  });

  router.add("POST", "/v1/auth/code/email", (request) => {
    const body = objectBody(request);
    const flow = atStep(emailFlow(store, body.flowId), ["code"]);
    if (normalEmail(emailField(body.email)) !== flow.email) throw otherAddress();
    sendCode(store, flow);
    return noContent();
  });

  router.add("POST", "/v1/auth/code", (request) => {
    const body = objectBody(request);
    const flow = atStep(emailFlow(store, body.flowId), ["code"]);
    const code = codeField(body.code);
    if (!flow.codeDigest || !matchesDigest(code, flow.codeDigest)) throw wrongTry(store, flow);
    delete flow.approval;
    delete flow.codeDigest;
    flow.step = flow.accountId ? stepAfterEmail(store, flow.accountId) : "username";
    flow.tries = CODE_TRIES;
    return ok({ next: flow.step, flowId: store.signIns.renew(flow) });
  });

  router.add("POST", "/v1/auth/approval/status", (request) => {
    const flow = atStep(emailFlow(store, objectBody(request).flowId), ["code", "totp", "finish", "new_password"]);
    const status = flow.approval?.status ?? "waiting";
    if (status !== "approved") return ok({ status });
    delete flow.approval;
    return ok({ status, next: flow.step, flowId: store.signIns.renew(flow) });
  });
}
