// "/v1/accounts/me/email/...": a new address after re-authentication, once the codes mailed to the
// current and to the new address both come back.
import { normalEmail } from "../account-security.ts";
import { badRequest, noContent, objectBody, ok, ServiceError, type Router } from "../http.ts";
import { matchesDigest } from "../secrets.ts";
import { codeField, emailField } from "../sign-in-fields.ts";
import { CODE_TRIES } from "../sign-in-flows.ts";
import type { Store } from "../store.ts";
import { confirmedOwner, mailCode, otherEmail, ownFlow, redeemReauth, wrongCodeOf } from "./reauth.ts";

const emailTaken = () => new ServiceError(409, "email_taken", "This email already has an account.");
const sameEmail = () => badRequest("The new email is the current one.");

export function addEmailChangeRoutes(router: Router, store: Store): void {
  const changes = store.accountFlows.emailChanges;
  const inUse = (email: string) => store.security.accountOfEmail(email) !== undefined;

  router.add("POST", "/v1/accounts/me/email/start", (request) => {
    const owner = confirmedOwner(request, store);
    const body = objectBody(request);
    const current = normalEmail(emailField(body.currentEmail));
    const wanted = normalEmail(emailField(body.newEmail));
    if (current !== store.security.of(owner.accountId).email) throw otherEmail();
    if (wanted === current) throw sameEmail();
    if (inUse(wanted)) throw emailTaken();
    redeemReauth(store, owner, body.reauthToken);
    const currentDigest = mailCode(store, current);
    const flow = changes.open(owner, { tries: CODE_TRIES, newEmail: wanted, currentDigest, newDigest: mailCode(store, wanted) }, store.now());
    return ok({ flowId: flow.id });
  });

  router.add("POST", "/v1/accounts/me/email/verify", (request) => {
    const owner = confirmedOwner(request, store);
    const body = objectBody(request);
    const currentCode = codeField(body.currentCode);
    const newCode = codeField(body.newCode);
    const flow = ownFlow(store, changes, owner, body.flowId);
    // Both codes are compared so that the answer does not tell which one was wrong.
    const currentRight = matchesDigest(currentCode, flow.currentDigest);
    const newRight = matchesDigest(newCode, flow.newDigest);
    if (!currentRight || !newRight) throw wrongCodeOf(flow, (id) => changes.end(id));
    changes.end(flow.id);
    if (inUse(flow.newEmail)) throw emailTaken();
    store.security.setEmail(owner.accountId, flow.newEmail);
    store.events.add(owner.accountId, "email_changed", store.now());
    return noContent();
  });
}
