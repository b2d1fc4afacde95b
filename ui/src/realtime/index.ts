// The page's one realtime client, over the shell's WebSocket bridge, the session and the device.
import { withDeviceReadOnly } from "../core";
import { identityOfChat, setEngineHooks } from "../engine";
import { groupIdOf } from "../message";
import { fetchMe } from "../session/account";
import { privacySummary } from "../session/privacy-summary";
import { RealtimeClient, type RealtimeHandlers } from "./client";
import { openRealtimeSocket } from "./socket";
import { TYPING_EXPORT_LABEL, TYPING_KEY_BYTES } from "./typing-seal";

export { RealtimeClient, reconnectWait, RECONNECT_MAX_MS, TYPING_SEND_INTERVAL_MS } from "./client";
export type { RealtimeDependencies, RealtimeHandlers } from "./client";

/**
 * The chat group's typing secret at the device's current epoch, read without the write lock in the
 * vault view of the chat's identity (a persona chat's key comes from the persona's view).
 */
function typingSecret(chatId: string): Promise<Uint8Array> {
  return withDeviceReadOnly(
    (device) => device.exportSecret(groupIdOf(chatId), TYPING_EXPORT_LABEL, TYPING_KEY_BYTES),
    identityOfChat(chatId).vault,
  );
}

const realtime = new RealtimeClient({
  openSocket: () => openRealtimeSocket(fetchMe),
  typingSecret,
  typingEnabled: () => privacySummary().typingIndicators,
  now: () => Date.now(),
});

export const stopRealtime = (): void => realtime.stop();
export const restartRealtime = (): void => realtime.restart();

/** Connects the page, and lets the engine drop a chat's typing key on a new epoch and reopen the socket for new personas. */
export function startRealtime(handlers: RealtimeHandlers): void {
  setEngineHooks({ dropTypingKeys: (chatId) => realtime.forgetTypingKeys(chatId), reopenRealtime: restartRealtime });
  realtime.start(handlers);
}

export const forgetTypingKeys = (chatId?: string): void => realtime.forgetTypingKeys(chatId);
export const sendTyping = (chatId: string, userId: string): Promise<void> => realtime.sendTyping(chatId, userId);
