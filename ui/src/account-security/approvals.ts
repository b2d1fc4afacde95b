// Approving another device's login: by the number it shows, or by its QR code.
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { base64url } from "../codec/base64";
import { sealForQr } from "../history-key/qr-transfer";
import { readHistoryKey } from "../history-key/vault-key";
import { vault } from "../vault";
import { withSession } from "../session/with-session";
import type { QrCodeValue } from "../signin/qr-link";

export interface LoginApproval {
  id: string;
  deviceName: string;
  platform: string;
}

export interface WaitingDevice {
  deviceName: string;
  platform: string;
}

export async function listApprovals(): Promise<LoginApproval[]> {
  const answer = await withSession(() => expectData(apiClient().GET("/v1/auth/approvals")));
  return (answer?.approvals ?? []).map((approval) => ({
    id: approval.id ?? "",
    deviceName: approval.deviceName ?? "",
    platform: approval.platform ?? "",
  }));
}

export async function answerApproval(id: string, number: number): Promise<void> {
  await withSession(() => expectData(apiClient().POST("/v1/auth/approvals/{id}", { params: { path: { id } }, body: { number } })));
}

export async function denyApproval(id: string): Promise<void> {
  await withSession(() => expectData(apiClient().POST("/v1/auth/approvals/{id}/deny", { params: { path: { id } } })));
}

export async function peekQrLogin(qrToken: string): Promise<WaitingDevice> {
  const answer = await withSession(() => expectData(apiClient().POST("/v1/auth/qr/peek", { body: { qrToken } })));
  return { deviceName: answer?.deviceName ?? "", platform: answer?.platform ?? "" };
}

/** Approves the login; the history key goes along, sealed for the code's secret, when both are at hand (a
 * vault left shut holds none this page can read). */
export async function approveQrLogin(code: QrCodeValue, userId: string): Promise<void> {
  const historyKey = vault.status === "unlocked" ? await readHistoryKey() : null;
  const key = historyKey && code.secret ? base64url.encode(await sealForQr(historyKey, code.secret, userId)) : undefined;
  const body = key === undefined ? { qrToken: code.token } : { qrToken: code.token, key };
  await withSession(() => expectData(apiClient().POST("/v1/auth/qr/approve", { body })));
}
