// How a test-only page becomes a signed-in client: it takes a session's tokens over, makes a
// fresh vault (with a new history key, as sign-in leaves it) and its device, and starts messaging;
// or, after a restart, opens its vault again.
import { storeSession } from "../../src/bridge/shell-bridge";
import * as core from "../../src/core";
import * as engine from "../../src/engine";
import { newHistoryKey } from "../../src/history-key/history-key";
import * as vault from "../../src/vault";

export interface SessionTokens {
  userId: string;
  accessToken: string;
  refreshToken: string;
}

async function startOn(userId: string): Promise<string> {
  const { deviceId } = await core.setUpDevice(vault.vault, userId);
  engine.startMessaging({ userId, deviceId });
  return deviceId;
}

/** Takes the session over, makes a fresh vault and device, starts messaging; answers the device id. */
export async function signIn({ userId, accessToken, refreshToken }: SessionTokens): Promise<string> {
  await storeSession({ accessToken, refreshToken });
  await vault.vault.create(userId, newHistoryKey());
  return startOn(userId);
}

/** After a restart of the client: opens its vault, checks its device and starts messaging again. */
export async function resume(userId: string): Promise<string> {
  const status = await vault.vault.open(userId);
  if (status !== "unlocked") throw new Error(`vault ${status}`);
  return startOn(userId);
}
