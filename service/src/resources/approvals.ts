// "/v1/auth/approvals...": e-mail sign-ins of the account that a signed-in device approves by typing
// the number the new device shows, or refuses.
import { authenticate, type Caller } from "../auth.ts";
import { integerField } from "../body-fields.ts";
import { stepAfterEmail } from "../flow-steps.ts";
import { noContent, objectBody, ok, ServiceError, type Router } from "../http.ts";
import { matchesDigest } from "../secrets.ts";
import { requireConfirmed } from "../session-access.ts";
import { CODE_TRIES, type Approval, type EmailFlow } from "../sign-in-flows.ts";
import type { Store } from "../store.ts";

const approvalGone = () => new ServiceError(404, "approval_gone", "This login request is no longer open.");
const notYours = () => new ServiceError(403, "forbidden", "This login request is not for your account.");
const wrongNumber = () => new ServiceError(400, "wrong_number", "That number doesn’t match, so the login was stopped.");

/** The waiting approval and its flow, for a confirmed session of its account. */
function waitingApproval(store: Store, caller: Caller, approvalId: string): { flow: EmailFlow; approval: Approval } {
  requireConfirmed(caller);
  const flow = store.signIns.flowOfApproval(approvalId, store.now());
  if (!flow?.approval) throw approvalGone();
  if (flow.accountId !== caller.account.id) throw notYours();
  return { flow, approval: flow.approval };
}

export function addApprovalRoutes(router: Router, store: Store): void {
  router.add("GET", "/v1/auth/approvals", (request) => {
    const caller = authenticate(request, store);
    const flows = caller.session.confirmed ? store.signIns.waitingApprovals(caller.account.id, store.now()) : [];
    return ok({
      approvals: flows.map((flow) => ({ id: flow.approval!.id, deviceName: flow.device.name, platform: flow.device.platform })),
    });
  });

  router.add("POST", "/v1/auth/approvals/{id}", (request) => {
    const caller = authenticate(request, store);
    const number = integerField(objectBody(request).number, "number", 0, 99);
    const { flow, approval } = waitingApproval(store, caller, request.params.id!);
    if (!matchesDigest(String(number), approval.numberDigest)) {
      approval.status = "denied";
      store.events.add(caller.account.id, "login_denied", store.now());
      throw wrongNumber();
    }
    approval.status = "approved";
    flow.approved = true;
    flow.step = stepAfterEmail(store, caller.account.id);
    flow.tries = CODE_TRIES;
    return noContent();
  });

  router.add("POST", "/v1/auth/approvals/{id}/deny", (request) => {
    const caller = authenticate(request, store);
    waitingApproval(store, caller, request.params.id!).approval.status = "denied";
    store.events.add(caller.account.id, "login_denied", store.now());
    return noContent();
  });
}
