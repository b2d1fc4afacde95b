// "/v1/totp/...": the account's authenticator: its state, set-up with a code of the new secret,
// turning it off and new backup codes, each with a code of the authenticator or a backup code.
import * as OTPAuth from "otpauth";
import { newBackupCodes } from "../account-security.ts";
import type { Owner } from "../account-flows.ts";
import { noContent, objectBody, ok, ServiceError, type Router } from "../http.ts";
import { codeField } from "../sign-in-fields.ts";
import type { Store } from "../store.ts";
import { wrongCode } from "./email-sign-in.ts";
import { authenticatorOf, checkSecondFactor, isAuthenticatorCode } from "./login.ts";
import { confirmedOwner, ownFlow, redeemReauth } from "./reauth.ts";

const totpOn = () => new ServiceError(409, "totp_enabled", "The authenticator is already on.");
const totpOff = () => new ServiceError(409, "totp_disabled", "The authenticator is off.");
const tooManyCodes = (retryAfter: number) => new ServiceError(429, "too_many_tries", "Too many wrong codes.", { retryAfter });

/** Passes when `right` holds; a wrong code counts one of the account's 5 tries in 15 minutes. */
function checkCode(store: Store, owner: Owner, right: (code: string) => boolean, code: string): void {
  const tries = store.accountFlows.secondFactorTries;
  const now = store.now();
  if (tries.left(owner.accountId, now) <= 0) {
    const refused = tries.take(owner.accountId, now);
    throw tooManyCodes(refused.admitted ? 1 : refused.retryAfterSeconds);
  }
  if (right(code)) return;
  const counted = tries.take(owner.accountId, now);
  throw wrongCode(counted.admitted ? counted.left : 0);
}

export function addTotpRoutes(router: Router, store: Store): void {
  const setups = store.accountFlows.totpSetups;
  const secondFactor = (owner: Owner) => (code: string) => checkSecondFactor(store, owner.accountId, code);

  router.add("GET", "/v1/totp", (request) => {
    const totp = store.security.of(confirmedOwner(request, store).accountId).totp;
    return ok({ enabled: totp !== undefined, backupCodesRemaining: totp?.backupCodes.length ?? 0 });
  });

  router.add("POST", "/v1/totp/setup", (request) => {
    const owner = confirmedOwner(request, store);
    if (store.security.of(owner.accountId).totp) throw totpOn();
    const secret = new OTPAuth.Secret({ size: 20 }).base32;
    const flow = setups.open(owner, { secret }, store.now());
    return ok({ flowId: flow.id, uri: authenticatorOf(secret, owner.caller.account.username).toString(), secret });
  });

  router.add("POST", "/v1/totp/enable", (request) => {
    const owner = confirmedOwner(request, store);
    const body = objectBody(request);
    const code = codeField(body.code);
    const flow = ownFlow(store, setups, owner, body.flowId);
    if (store.security.of(owner.accountId).totp) throw totpOn();
    checkCode(store, owner, (typed) => isAuthenticatorCode(store, flow.secret, typed), code);
    setups.end(flow.id);
    const backupCodes = newBackupCodes();
    store.security.setTotp(owner.accountId, flow.secret, backupCodes);
    store.events.add(owner.accountId, "totp_enabled", store.now());
    return ok({ backupCodes });
  });

  router.add("POST", "/v1/totp/disable", (request) => {
    const owner = confirmedOwner(request, store);
    const body = objectBody(request);
    const code = codeField(body.code);
    if (!store.security.of(owner.accountId).totp) throw totpOff();
    if (body.reauthToken !== undefined) redeemReauth(store, owner, body.reauthToken);
    checkCode(store, owner, secondFactor(owner), code);
    delete store.security.of(owner.accountId).totp;
    store.events.add(owner.accountId, "totp_disabled", store.now());
    return noContent();
  });

  router.add("POST", "/v1/totp/backup-codes", (request) => {
    const owner = confirmedOwner(request, store);
    const code = codeField(objectBody(request).code);
    const totp = store.security.of(owner.accountId).totp;
    if (!totp) throw totpOff();
    checkCode(store, owner, secondFactor(owner), code);
    const backupCodes = newBackupCodes();
    store.security.setTotp(owner.accountId, totp.secret, backupCodes);
    store.events.add(owner.accountId, "backup_codes_regenerated", store.now());
    return ok({ backupCodes });
  });
}
