// The signed-in account and signing out.
import type { components } from "../../../docs/api/schema";
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { clearSession } from "../bridge/shell-bridge";
import { vault } from "../vault";
import { clearSignedInMarker } from "./signed-in-marker";
import { SignedOut } from "./signed-out";
import { withSession } from "./with-session";

export type Account = components["schemas"]["Account"];

export function fetchMe(): Promise<Account> {
  return withSession(() => expectData(apiClient().GET("/v1/accounts/me")));
}

/** Ends the session with the service, then always clears locally: marker, tokens, vault and device cache. */
export async function signOut(): Promise<void> {
  let failure: { error: unknown } | undefined;
  try {
    await withSession(() => expectData(apiClient().POST("/v1/auth/logout")));
  } catch (error) {
    if (!(error instanceof SignedOut)) failure = { error };
  }
  await clearThisDevice();
  if (failure) throw failure.error;
}

/** What a sign-out leaves behind: no marker, no tokens, no vault, no device cache. */
export async function clearThisDevice(): Promise<void> {
  clearSignedInMarker();
  await clearSession();
  await vault.wipe();
}
