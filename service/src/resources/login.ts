// "/v1/auth/login/...": the authenticator step and the finishes that open the new session.
import * as OTPAuth from "otpauth";
import { objectBody, ok, type Router } from "../http.ts";
import { accountOfFlow, atStep, emailFlow, finalStep, liveFlow } from "../flow-steps.ts";
import { signIn } from "../signed-in.ts";
import { codeField, deviceField, escrowField, transportField } from "../sign-in-fields.ts";
import type { Store } from "../store.ts";
import { wrongTry } from "./email-sign-in.ts";

const TOTP_CODE = /^[0-9]{6}$/;

/** The account's authenticator, at the service's clock. */
export function authenticatorOf(secret: string, label = "Velmor"): OTPAuth.TOTP {
  return new OTPAuth.TOTP({ issuer: "Velmor", label, secret: OTPAuth.Secret.fromBase32(secret), algorithm: "SHA1", digits: 6, period: 30 });
}

/** Whether the code is one of the secret's at the service's clock (one step of drift either way). */
export const isAuthenticatorCode = (store: Store, secret: string, code: string): boolean =>
  TOTP_CODE.test(code) && authenticatorOf(secret).validate({ token: code, timestamp: store.now(), window: 1 }) !== null;

/** An authenticator code or an unused backup code, used up. */
export function checkSecondFactor(store: Store, accountId: string, code: string): boolean {
  const totp = store.security.of(accountId).totp;
  if (!totp) return false;
  if (TOTP_CODE.test(code)) return isAuthenticatorCode(store, totp.secret, code);
  return store.security.useBackupCode(accountId, code);
}

export function addLoginRoutes(router: Router, store: Store): void {
  router.add("POST", "/v1/auth/login/totp", (request) => {
    const body = objectBody(request);
    const flow = atStep(emailFlow(store, body.flowId), ["totp"]);
    const accountId = flow.accountId!;
    if (!checkSecondFactor(store, accountId, codeField(body.code))) throw wrongTry(store, flow);
    flow.step = finalStep(store, accountId);
    return ok({ next: flow.step });
  });

  router.add("POST", "/v1/auth/login/finish", (request) => {
    const body = objectBody(request);
    const device = deviceField(body.device);
    transportField(body.transport);
    const finishing = atStep(liveFlow(store, body.flowId), ["finish"]);
    const accountId = accountOfFlow(store, finishing);
    store.signIns.end(finishing);
    const answer = signIn(store, accountId, device, { approved: finishing.approved });
    const qrKey = finishing.kind === "qr" ? finishing.qrKey : undefined;
    return ok({ ...answer, hasPassword: answer.user.hasPassword === true, ...(qrKey ? { qrKey } : {}) });
  });

  router.add("POST", "/v1/auth/login/new-password/finish", (request) => {
    const body = objectBody(request);
    const recoveryEscrow = escrowField(body.recoveryKey, "recoveryKey");
    const device = deviceField(body.device);
    transportField(body.transport);
    const finishing = atStep(liveFlow(store, body.flowId), ["new_password"]);
    const accountId = accountOfFlow(store, finishing);
    store.security.startAfresh(accountId, recoveryEscrow);
    store.signIns.end(finishing);
    const { session, user } = signIn(store, accountId, device, { approved: finishing.approved });
    return ok({ session, user });
  });
}
