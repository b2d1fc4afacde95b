// Opening the history key on this device with the account password or the recovery key, and
// replacing the recovery key.
import { ApiError } from "../api/api-error";
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { opaqueFinishLogin, opaqueStartLogin } from "../signin/opaque";
import { withSession } from "../session/with-session";
import { openWithPassword, openWithRecoveryKey, sealWithRecoveryKey } from "./escrow";
import { cancelKeyRequest } from "./key-request";
import { makeRecoveryKey } from "./recovery-key";
import { readHistoryKey, storeHistoryKey } from "./vault-key";

export class WrongPasswordLeft extends Error {
  override readonly name = "WrongPasswordLeft";
  readonly left: number;

  constructor(left: number) {
    super("wrong password");
    this.left = left;
  }
}

export async function unlockWithPassword(password: string): Promise<void> {
  const { ke1, state } = await opaqueStartLogin(password);
  const started = await withSession(() => expectData(apiClient().POST("/v1/auth/unlock/password/start", { body: { ke1 } })));
  const login = await opaqueFinishLogin(password, state, started.ke2 ?? "");
  if (!login) throw new WrongPasswordLeft(started.left ?? 0);
  let escrow: string;
  try {
    const finished = await withSession(() =>
      expectData(apiClient().POST("/v1/auth/unlock/password/finish", { body: { flowId: started.flowId ?? "", ke3: login.ke3 } })),
    );
    escrow = finished.historyKey ?? "";
  } catch (error) {
    if (error instanceof ApiError && error.code === "invalid_password") throw new WrongPasswordLeft(error.remaining ?? 0);
    throw error;
  }
  await storeHistoryKey(await openWithPassword(escrow, login.exportKey));
  await cancelKeyRequest();
}

/** True when the text opened the account's recovery escrow (the key is then stored). */
export async function unlockWithRecoveryKey(text: string): Promise<boolean> {
  const { recoveryKey } = await withSession(() => expectData(apiClient().GET("/v1/accounts/me/recovery-key")));
  const historyKey = await openWithRecoveryKey(recoveryKey ?? "", text);
  if (!historyKey) return false;
  await storeHistoryKey(historyKey);
  await cancelKeyRequest();
  return true;
}

/** A new recovery key for the account; the old one stops working. Answers the text to show. */
export async function replaceRecoveryKey(): Promise<string> {
  const historyKey = await readHistoryKey();
  if (!historyKey) throw new Error("no history key on this device");
  const text = makeRecoveryKey();
  const recoveryKey = await sealWithRecoveryKey(historyKey, text);
  await withSession(() => expectData(apiClient().PUT("/v1/accounts/me/recovery-key", { body: { recoveryKey } })));
  return text;
}
