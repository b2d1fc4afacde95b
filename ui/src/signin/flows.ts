// The sign-in finishes and the QR login: each finish stores the session and makes a fresh vault for
// the signed-in user.
import { storeSession } from "../bridge/shell-bridge";
import { sealWithRecoveryKey } from "../history-key/escrow";
import { newHistoryKey } from "../history-key/history-key";
import { newQrSecret, openQrKey } from "../history-key/qr-transfer";
import { bytesOf } from "../history-key/wire";
import { vault } from "../vault";
import { solveProofOfWork } from "./proof-of-work";
import type { QrSignIn } from "./qr-link";
import {
  completeSignUpRequest,
  fetchProofOfWork,
  finishNewPasswordRequest,
  finishSignInRequest,
  qrSignInStatusRequest,
  refreshQrSignInRequest,
  startEmailSignIn,
  startQrSignInRequest,
  type SignInAnswer,
} from "./requests";

export interface FinishResult {
  confirmed: boolean;
  user: { id: string };
  unlocked: boolean;
  hasPassword: boolean;
}

/** The signed-in user's id; an answer without one fails before anything is stored. */
function userIdOf(answer: SignInAnswer): string {
  const id = answer?.user?.id;
  if (typeof id !== "string" || id === "") throw new Error("sign-in: no user in the answer");
  return id;
}

async function freshStart(send: typeof completeSignUpRequest, flowId: string, recoveryKeyText: string): Promise<FinishResult> {
  const historyKey = newHistoryKey();
  const answer = await send(flowId, await sealWithRecoveryKey(historyKey, recoveryKeyText));
  const userId = userIdOf(answer);
  await storeSession(answer.session);
  await vault.create(userId, historyKey);
  return { confirmed: true, user: { id: userId }, unlocked: true, hasPassword: false };
}

export const completeSignUp = (flowId: string, recoveryKeyText: string) => freshStart(completeSignUpRequest, flowId, recoveryKeyText);

export const finishNewPassword = (flowId: string, recoveryKeyText: string) =>
  freshStart(finishNewPasswordRequest, flowId, recoveryKeyText);

export async function finishSignIn(flowId: string, qrSecret?: Uint8Array): Promise<FinishResult> {
  const answer = await finishSignInRequest(flowId);
  const userId = userIdOf(answer);
  await storeSession(answer.session);
  const sealed = qrSecret ? bytesOf(answer.qrKey) : null;
  const historyKey = sealed && qrSecret ? await openQrKey(sealed, qrSecret, userId) : null;
  await vault.create(userId, historyKey);
  return { confirmed: answer.confirmed === true, user: { id: userId }, unlocked: historyKey !== null, hasPassword: answer.hasPassword === true };
}

export async function startEmailFlow(email: string, signal: AbortSignal): Promise<{ flowId: string; number: number }> {
  const challenge = await fetchProofOfWork("login");
  const nonce = await solveProofOfWork(challenge, "login", signal);
  return startEmailSignIn(email, { challenge: challenge.challenge, nonce });
}

export async function startQrSignIn(signal: AbortSignal): Promise<QrSignIn> {
  const challenge = await fetchProofOfWork("qr");
  const nonce = await solveProofOfWork(challenge, "qr", signal);
  const started = await startQrSignInRequest({ challenge: challenge.challenge, nonce });
  return { ...started, secret: newQrSecret() };
}

export async function refreshQrSignIn(signIn: QrSignIn): Promise<QrSignIn> {
  return { ...signIn, qrToken: await refreshQrSignInRequest(signIn.flowId) };
}

export async function qrSignInStatus(flowId: string): Promise<"finish" | "new_password" | null> {
  const { status, next } = await qrSignInStatusRequest(flowId);
  if (status !== "approved") return null;
  return next === "new_password" ? "new_password" : "finish";
}

