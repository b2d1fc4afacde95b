// "/v1/accounts/signup/...": the user name and the creation of a new account with its recovery escrow.
import { noContent, objectBody, ok, ServiceError, type Router } from "../http.ts";
import { atStep, emailFlow } from "../flow-steps.ts";
import { signIn } from "../signed-in.ts";
import { deviceField, escrowField, transportField } from "../sign-in-fields.ts";
import type { Store } from "../store.ts";
import { isTaken, USERNAME } from "../usernames.ts";

export const badUsername = () => new ServiceError(400, "invalid_username", "Use 3–32 letters, numbers or underscores.");
export const taken = () => new ServiceError(409, "taken", "This username is taken.");
const emailTaken = () => new ServiceError(409, "email_taken", "This email already has an account. Log in instead.");

export function addSignUpRoutes(router: Router, store: Store): void {
  router.add("POST", "/v1/accounts/signup/username", (request) => {
    const body = objectBody(request);
    const flow = atStep(emailFlow(store, body.flowId), ["username", "signup"]);
    const username = body.username;
    if (typeof username !== "string" || !USERNAME.test(username)) throw badUsername();
    if (isTaken(store, username)) throw taken();
    flow.username = username;
    flow.step = "signup";
    return noContent();
  });

  router.add("POST", "/v1/accounts/signup/complete", (request) => {
    const body = objectBody(request);
    const flow = atStep(emailFlow(store, body.flowId), ["signup"]);
    const recoveryEscrow = escrowField(body.recoveryKey, "recoveryKey");
    const device = deviceField(body.device);
    transportField(body.transport);
    const username = flow.username!;
    if (isTaken(store, username)) throw taken();
    if (store.security.accountOfEmail(flow.email)) throw emailTaken();
    const account = store.createAccount(username);
    store.security.setEmail(account.id, flow.email);
    store.security.of(account.id).recoveryEscrow = recoveryEscrow;
    store.signIns.end(flow);
    const { session, user } = signIn(store, account.id, device);
    return ok({ session, user });
  });
}
