// A test-only page that signs a client in from a session's tokens, makes its vault (with a fresh
// history key, as sign-in leaves it) and its device, and exposes the messaging engine, the core
// and the vault for the browser tests to drive through `window.velmorHarness`.
import { base64url } from "../../src/codec/base64";
import * as core from "../../src/core";
import * as engine from "../../src/engine";
import { mountPage } from "../../src/layout/mountPage";
import * as message from "../../src/message";
import { startRealtime } from "../../src/realtime";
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

/** The engine page's own harness: the others build on `EngineHarness` without its realtime socket. */
export interface EnginePageHarness extends EngineHarness {
  /** Connects the realtime socket, each "inbox" frame draining the inbox as the app shell does. */
  listen(): void;
}

const hookCalls: string[] = [];
engine.setEngineHooks({
  dropTypingKeys: (chatId) => hookCalls.push(`typing ${chatId}`),
  reopenRealtime: () => hookCalls.push("reopen"),
});

const harness: EnginePageHarness = {
  core,
  engine,
  message,
  vault,
  base64url,
  hookCalls,
  signIn,
  resume,
  listen: () => startRealtime({ onInbox: () => void engine.processInbox().catch(() => undefined), onTyping: () => undefined }),
};

(window as unknown as { velmorHarness: EnginePageHarness }).velmorHarness = harness;

mountPage(<p>Engine harness</p>);
