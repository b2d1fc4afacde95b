// The sign-in requests: sent on the shared client without `withSession`, since no session exists
// yet. Missing answer fields read as the defaults below.
import type { components } from "../../../docs/api/schema";
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { tokenTransport } from "../bridge/shell-bridge";
import { deviceDescriptor } from "../session/device-descriptor";
import type { PowChallenge, PowPurpose } from "./proof-of-work";

type Schemas = components["schemas"];
export type Pow = Schemas["ProofOfWork"];
export type SignInAnswer = Partial<Schemas["SignedIn"]>;
export type FinishAnswer = Partial<Schemas["SignInFinish"]>;

export async function fetchProofOfWork(purpose: PowPurpose): Promise<PowChallenge> {
  const answer = await expectData(apiClient().POST("/v1/pow/challenge", { body: { purpose } }));
  return { challenge: answer?.challenge ?? "", difficulty: answer?.difficulty ?? 0 };
}

export async function startEmailSignIn(email: string, pow: Pow): Promise<{ flowId: string; number: number }> {
  const answer = await expectData(apiClient().POST("/v1/auth/start", { body: { email, pow, device: deviceDescriptor() } }));
  return { flowId: answer?.flowId ?? "", number: answer?.number ?? 0 };
}

export async function approvalStatus(flowId: string): Promise<{ status: string; next?: string; flowId?: string }> {
  const answer = await expectData(apiClient().POST("/v1/auth/approval/status", { body: { flowId } }));
  return { ...answer, status: answer?.status ?? "waiting" };
}

export async function sendCodeByEmail(flowId: string, email: string): Promise<void> {
  await expectData(apiClient().POST("/v1/auth/code/email", { body: { flowId, email } }));
}

export async function submitCode(flowId: string, code: string): Promise<{ next: string; flowId?: string }> {
  const answer: { next?: string; flowId?: string } | undefined = await expectData(
    apiClient().POST("/v1/auth/code", { body: { flowId, code } }),
  );
  return { ...answer, next: answer?.next === "password" ? "finish" : (answer?.next ?? "") };
}

export async function chooseUsername(flowId: string, username: string): Promise<void> {
  await expectData(apiClient().POST("/v1/accounts/signup/username", { body: { flowId, username } }));
}

export async function completeSignUpRequest(flowId: string, recoveryKey: string): Promise<SignInAnswer> {
  const body = { flowId, recoveryKey, device: deviceDescriptor(), transport: tokenTransport() };
  return (await expectData(apiClient().POST("/v1/accounts/signup/complete", { body }))) ?? {};
}

export async function submitTotp(flowId: string, code: string): Promise<{ next: "finish" | "new_password" }> {
  const answer = await expectData(apiClient().POST("/v1/auth/login/totp", { body: { flowId, code } }));
  return { next: answer?.next === "new_password" ? "new_password" : "finish" };
}

export async function finishNewPasswordRequest(flowId: string, recoveryKey: string): Promise<SignInAnswer> {
  const body = { flowId, recoveryKey, device: deviceDescriptor(), transport: tokenTransport() };
  return (await expectData(apiClient().POST("/v1/auth/login/new-password/finish", { body }))) ?? {};
}

export async function finishSignInRequest(flowId: string): Promise<FinishAnswer> {
  const body = { flowId, device: deviceDescriptor(), transport: tokenTransport() };
  return (await expectData(apiClient().POST("/v1/auth/login/finish", { body }))) ?? {};
}

export async function startQrSignInRequest(pow: Pow): Promise<{ flowId: string; qrToken: string }> {
  const answer = await expectData(apiClient().POST("/v1/auth/qr/start", { body: { pow, device: deviceDescriptor() } }));
  return { flowId: answer?.flowId ?? "", qrToken: answer?.qrToken ?? "" };
}

export async function refreshQrSignInRequest(flowId: string): Promise<string> {
  const answer = await expectData(apiClient().POST("/v1/auth/qr/refresh", { body: { flowId } }));
  return answer?.qrToken ?? "";
}

export async function qrSignInStatusRequest(flowId: string): Promise<{ status?: string; next?: string }> {
  return (await expectData(apiClient().POST("/v1/auth/qr/status", { body: { flowId } }))) ?? {};
}
