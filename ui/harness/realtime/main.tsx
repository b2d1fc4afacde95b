// A test-only page with the realtime client over the real session, core and vault, for the browser
// tests of the socket and the typing indicators to drive through `window.velmorHarness`.
import { apiClient } from "../../src/api/client";
import { expectData } from "../../src/api/expect-data";
import { accessToken, storeSession } from "../../src/bridge/shell-bridge";
import { base64url } from "../../src/codec/base64";
import * as core from "../../src/core";
import { startMessaging } from "../../src/engine";
import { engineHooks } from "../../src/engine/hooks";
import { mountPage } from "../../src/layout/mountPage";
import { groupIdOf } from "../../src/message";
import * as realtime from "../../src/realtime";
import { reloadPrivacySummary } from "../../src/session/privacy-summary";
import * as vault from "../../src/vault";

/** What the handlers of the page's realtime client were called with. */
const heard = { inbox: 0, official: 0, typing: [] as Array<[string, string]> };

/** Signs the page in as the account and makes and registers its device; answers the device id. */
async function signIn(userId: string, tokens: { accessToken: string; refreshToken: string }): Promise<string> {
  await storeSession(tokens);
  await core.loadCore();
  await vault.vault.create(userId, crypto.getRandomValues(new Uint8Array(32)));
  const device = core.CoreDevice.create(new TextEncoder().encode(userId));
  const signatureKey = base64url.encode(device.signatureKey());
  const credential = base64url.encode(device.credential());
  const deviceState = device.exportState();
  device.free();
  await vault.vault.update((contents) => ({ contents: { ...contents, deviceState }, result: undefined }));
  const registered = await expectData(apiClient().POST("/v1/devices", { body: { signatureKey, credential } }));
  const deviceId = (registered as { deviceId: string }).deviceId;
  startMessaging({ userId, deviceId });
  await reloadPrivacySummary();
  return deviceId;
}

/** The real group of a chat on this page's device: made, grown by key packages, joined, moved on. */
const group = {
  create: (chatId: string) =>
    core.withDevice((device) => ({ result: device.createGroup(groupIdOf(chatId)) })),
  keyPackage: () => core.withDevice((device) => ({ result: base64url.encode(device.keyPackages(1)[0]!) })),
  /** Adds the key package's device; answers the commit and the welcome. */
  add: (chatId: string, keyPackage: string) =>
    core.withDevice((device) => {
      const groupId = groupIdOf(chatId);
      const added = device.addMembers(groupId, [base64url.decode(keyPackage)]);
      device.mergePendingCommit(groupId);
      return { result: { commit: base64url.encode(added.commit), welcome: base64url.encode(added.welcome) } };
    }),
  join: (welcome: string) => core.withDevice((device) => ({ result: void device.join(base64url.decode(welcome)) })),
  process: (message: string) => core.withDevice((device) => ({ result: void device.process(base64url.decode(message)) })),
  epoch: (chatId: string) => core.withDeviceReadOnly((device) => device.epoch(groupIdOf(chatId))),
  /** A key package of a device made here for the moment, as a third member to move the epoch on. */
  strangerKeyPackage: () => {
    const stranger = core.CoreDevice.create(new TextEncoder().encode("stranger"));
    try {
      return base64url.encode(stranger.keyPackages(1)[0]!);
    } finally {
      stranger.free();
    }
  },
};

const handlers: realtime.RealtimeHandlers = {
  onInbox: () => void (heard.inbox += 1),
  onOfficial: () => void (heard.official += 1),
  onTyping: (chatId, userId) => void heard.typing.push([chatId, userId]),
};

export interface RealtimeHarness {
  realtime: typeof realtime;
  /** What the engine calls, as the realtime start filled it. */
  engineHooks: typeof engineHooks;
  heard: typeof heard;
  handlers: realtime.RealtimeHandlers;
  group: typeof group;
  signIn: typeof signIn;
  storeSession: typeof storeSession;
  accessToken: typeof accessToken;
  reloadPrivacySummary: typeof reloadPrivacySummary;
}

declare global {
  interface Window {
    velmorRealtime?: RealtimeHarness;
  }
}

window.velmorRealtime = { realtime, engineHooks, heard, handlers, group, signIn, storeSession, accessToken, reloadPrivacySummary };

mountPage(<p>Realtime harness</p>);
