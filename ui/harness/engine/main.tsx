// A test-only page that signs a client in from a session's tokens, makes its vault (with a fresh
// history key, as sign-in leaves it) and its device, and exposes the messaging engine, the core
// and the vault for the browser tests to drive through `window.velmorHarness`.
import { base64url } from "../../src/codec/base64";
import * as core from "../../src/core";
import * as engine from "../../src/engine";
import { mountPage } from "../../src/layout/mountPage";
import * as message from "../../src/message";
import * as vault from "../../src/vault";
import { resume, signIn, type SessionTokens } from "./signed-in";

export type { SessionTokens } from "./signed-in";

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
  signIn,
  resume,
};

(window as unknown as { velmorHarness: EngineHarness }).velmorHarness = harness;

mountPage(<p>Engine harness</p>);
