// The authenticator app: its state, setting it up, turning it off and new backup codes.
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { withSession } from "../session/with-session";

export interface TotpState {
  enabled: boolean;
  backupCodesRemaining: number;
}

export interface TotpSetup {
  flowId: string;
  /** What the QR code shows. */
  uri: string;
  /** The key to type by hand. */
  secret: string;
}

export async function getTotp(): Promise<TotpState> {
  const answer = await withSession(() => expectData(apiClient().GET("/v1/totp")));
  return { enabled: answer?.enabled === true, backupCodesRemaining: answer?.backupCodesRemaining ?? 0 };
}

export async function startTotpSetup(): Promise<TotpSetup> {
  const answer = await withSession(() => expectData(apiClient().POST("/v1/totp/setup")));
  return { flowId: answer?.flowId ?? "", uri: answer?.uri ?? "", secret: answer?.secret ?? "" };
}

/** The new backup codes. */
export async function enableTotp(flowId: string, code: string): Promise<string[]> {
  const answer = await withSession(() => expectData(apiClient().POST("/v1/totp/enable", { body: { flowId, code } })));
  return answer?.backupCodes ?? [];
}

export async function disableTotp(code: string, reauthToken?: string): Promise<void> {
  const body = reauthToken === undefined ? { code } : { code, reauthToken };
  await withSession(() => expectData(apiClient().POST("/v1/totp/disable", { body })));
}

export async function renewBackupCodes(code: string): Promise<string[]> {
  const answer = await withSession(() => expectData(apiClient().POST("/v1/totp/backup-codes", { body: { code } })));
  return answer?.backupCodes ?? [];
}
