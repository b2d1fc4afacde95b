// A test-only page that signs a client in from a session's tokens, makes its vault (with a fresh
// history key, as sign-in leaves it) and its device, and exposes the messaging engine, the core
// and the vault for the browser tests to drive through `window.velmorHarness`.
import { storeSession } from "../../src/bridge/shell-bridge";
import { base64url } from "../../src/codec/base64";
import * as core from "../../src/core";
import * as engine from "../../src/engine";
import { newHistoryKey } from "../../src/history-key/history-key";
import { mountPage } from "../../src/layout/mountPage";
import * as message from "../../src/message";
import * as vault from "../../src/vault";

export interface SessionTokens {
  userId: string;
  accessToken: string;
  refreshToken: string;
}

export interface EngineHarness {
  core: typeof core;
  engine: typeof engine;
  message: typeof message;
  vault: typeof vault;
  base64url: typeof base64url;
  /** Takes the session over, makes a fresh vault and device, starts messaging; answers the device id. */
  signIn(tokens: SessionTokens): Promise<string>;
  /** After a restart of the client: opens its vault, checks its device and starts messaging again. */
  resume(userId: string): Promise<string>;
  /** What the engine's hooks were asked to do, in order. */
  hookCalls: string[];
}

async function startOn(userId: string): Promise<string> {
  const { deviceId } = await core.setUpDevice(vault.vault, userId);
  engine.startMessaging({ userId, deviceId });
  return deviceId;
}

const hookCalls: string[] = [];
engine.setEngineHooks({
  dropTypingKeys: (chatId) => hookCalls.push(`typing ${chatId}`),
  reopenRealtime: () => hookCalls.push("reopen"),
});

const harness: EngineHarness = {
  core,
  engine,
  message,
  vault,
  base64url,
  hookCalls,
  async signIn({ userId, accessToken, refreshToken }) {
    await storeSession({ accessToken, refreshToken });
    await vault.vault.create(userId, newHistoryKey());
    return startOn(userId);
  },
  async resume(userId) {
    const status = await vault.vault.open(userId);
    if (status !== "unlocked") throw new Error(`vault ${status}`);
    return startOn(userId);
  },
};

(window as unknown as { velmorHarness: EngineHarness }).velmorHarness = harness;

mountPage(<p>Engine harness</p>);
