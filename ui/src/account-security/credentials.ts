// Changes that need a re-authentication token: the password (with a new escrow of the history
// key), the e-mail address and the deletion of the account.
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { translate } from "../i18n";
import { sealWithPassword } from "../history-key/escrow";
import { readHistoryKey } from "../history-key/vault-key";
import { clearThisDevice } from "../session/account";
import { withSession } from "../session/with-session";
import { opaqueFinishRegistration, opaqueStartRegistration } from "../signin/opaque";

export const MIN_PASSWORD_CHARS = 12;

/** Registers the new password; without the history key on this device nothing is sent. */
export async function changePassword(reauthToken: string, password: string): Promise<void> {
  const historyKey = await readHistoryKey();
  if (!historyKey) throw new Error(translate("This device does not hold the history key. Log in again first."));
  const { request, state } = await opaqueStartRegistration(password);
  const startBody = { reauthToken, registrationRequest: request };
  const started = await withSession(() => expectData(apiClient().POST("/v1/accounts/me/password/start", { body: startBody })));
  const { record, exportKey } = await opaqueFinishRegistration(password, state, started?.registrationResponse ?? "");
  const finishBody = { flowId: started?.flowId ?? "", registrationRecord: record, historyKey: await sealWithPassword(historyKey, exportKey) };
  await withSession(() => expectData(apiClient().POST("/v1/accounts/me/password/finish", { body: finishBody })));
}

/** The flow of the two mailed codes. */
export async function startEmailChange(reauthToken: string, currentEmail: string, newEmail: string): Promise<string> {
  const body = { reauthToken, currentEmail, newEmail };
  const answer = await withSession(() => expectData(apiClient().POST("/v1/accounts/me/email/start", { body })));
  return answer?.flowId ?? "";
}

export async function verifyEmailChange(flowId: string, currentCode: string, newCode: string): Promise<void> {
  const body = { flowId, currentCode, newCode };
  await withSession(() => expectData(apiClient().POST("/v1/accounts/me/email/verify", { body })));
}

/** Deletes the account; only once the service has accepted, this device is cleared as by a sign-out. */
export async function deleteAccount(reauthToken: string): Promise<void> {
  await withSession(() => expectData(apiClient().POST("/v1/accounts/me/delete", { body: { reauthToken } })));
  await clearThisDevice();
}
