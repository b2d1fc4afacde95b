// The session refresh, serialised across the page by a Web Lock with a bounded wait.
import { ApiError } from "../api/api-error";
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { readRefreshToken, storeSession, tokenTransport } from "../bridge/shell-bridge";

export const REFRESH_LOCK = "tw-session-refresh";
export const REFRESH_LOCK_WAIT_MS = 5000;

async function refreshStep(): Promise<void> {
  const refreshToken = await readRefreshToken();
  if (refreshToken === null) throw new ApiError({ status: 401, code: "signed_out", message: "Signed out." });
  const session = await expectData(
    apiClient().POST("/v1/auth/refresh", { body: { transport: tokenTransport(), refreshToken } }),
  );
  await storeSession(session);
}

const isWaitEnded = (error: unknown) =>
  error instanceof DOMException && (error.name === "TimeoutError" || error.name === "AbortError");

export async function refreshSession(): Promise<void> {
  const locks = typeof navigator === "undefined" ? undefined : navigator.locks;
  if (!locks) return refreshStep();
  let granted = false;
  try {
    await locks.request(REFRESH_LOCK, { mode: "exclusive", signal: AbortSignal.timeout(REFRESH_LOCK_WAIT_MS) }, () => {
      granted = true;
      return refreshStep();
    });
  } catch (error) {
    // Only a wait that ended without the lock runs the step unserialised; a failure of the step
    // itself passes on, whatever its name.
    if (granted || !isWaitEnded(error)) throw error;
    await refreshStep();
  }
}
