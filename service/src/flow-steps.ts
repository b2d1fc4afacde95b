// Finding the flow a request names at the step it belongs to, and where a verified flow goes next.
import { ServiceError } from "./http.ts";
import { flowExpired, flowIdField } from "./sign-in-fields.ts";
import type { EmailFlow, Flow, FlowStep, QrFlow } from "./sign-in-flows.ts";
import type { Store } from "./store.ts";

const wrongStep = () => new ServiceError(409, "wrong_step", "This step of the login is not open now.");

/** The live flow of a `flowId` field; an unknown or ended one is "flow_expired". */
export function liveFlow(store: Store, flowId: unknown): Flow {
  const flow = store.signIns.get(flowIdField(flowId), store.now());
  if (!flow) throw flowExpired();
  return flow;
}

export function emailFlow(store: Store, flowId: unknown): EmailFlow {
  const flow = liveFlow(store, flowId);
  if (flow.kind !== "email") throw flowExpired();
  return flow;
}

export function qrFlow(store: Store, flowId: unknown): QrFlow {
  const flow = liveFlow(store, flowId);
  if (flow.kind !== "qr") throw flowExpired();
  return flow;
}

/** The flow, when it stands at one of the steps; else 409 "wrong_step". */
export function atStep<F extends Flow>(flow: F, steps: readonly F["step"][]): F {
  if (!steps.includes(flow.step)) throw wrongStep();
  return flow;
}

/** The account a finishing flow signs in to; gone meanwhile, the flow counts as expired. */
export function accountOfFlow(store: Store, flow: Flow): string {
  if (!flow.accountId || !store.accounts.has(flow.accountId)) throw flowExpired();
  return flow.accountId;
}

/** The last step of a verified sign-in of the account: the finish, or a fresh start when marked. */
export const finalStep = (store: Store, accountId: string): "finish" | "new_password" =>
  store.security.of(accountId).freshStart ? "new_password" : "finish";

/** The step after the e-mail code or an approval: the authenticator when the account has one. */
export const stepAfterEmail = (store: Store, accountId: string): FlowStep =>
  store.security.of(accountId).totp ? "totp" : finalStep(store, accountId);
