// Re-authentication: a single-use token for one protected request, by the account password
// (an OPAQUE login) or by a code mailed to the account's address.
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { withSession } from "../session/with-session";
import { opaqueFinishLogin, opaqueStartLogin, WrongPassword } from "../signin/opaque";

export async function reauthWithPassword(password: string): Promise<string> {
  const { ke1, state } = await opaqueStartLogin(password);
  const started = await withSession(() => expectData(apiClient().POST("/v1/auth/reauth/start", { body: { ke1 } })));
  const finished = await opaqueFinishLogin(password, state, started?.ke2 ?? "");
  if (!finished) throw new WrongPassword();
  const body = { flowId: started?.flowId ?? "", ke3: finished.ke3 };
  const answer = await withSession(() => expectData(apiClient().POST("/v1/auth/reauth/finish", { body })));
  return answer?.reauthToken ?? "";
}

/** The flow of the mailed code. */
export async function reauthEmailStart(email: string): Promise<string> {
  const answer = await withSession(() => expectData(apiClient().POST("/v1/auth/reauth/email/start", { body: { email } })));
  return answer?.flowId ?? "";
}

export async function reauthEmailFinish(flowId: string, code: string): Promise<string> {
  const answer = await withSession(() => expectData(apiClient().POST("/v1/auth/reauth/email/finish", { body: { flowId, code } })));
  return answer?.reauthToken ?? "";
}
