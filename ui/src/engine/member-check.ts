// Whether every member of a chat's group is a registered device of the chat's users, and the send
// that gets one reconciliation when it is not.
import type { CoreDevice } from "../core";
import { groupIdOf } from "../message";
import type { Chat } from "./chat";
import { isChatUser, lastReconciledAt, recheckChats } from "./chat-memory";
import { UnknownDevice } from "./errors";
import { identityOf } from "./identities";
import { isRegisteredKey } from "./registered-keys";
import { reconcileChat } from "./reconcile";

const utf8 = new TextDecoder();

/**
 * Inside a device operation: fails with `UnknownDevice` (and puts the chat on the re-check list) on
 * the first member that is not one of the chat's users or whose key is not registered to it.
 */
export async function checkMemberDevices(device: CoreDevice, chat: Chat): Promise<void> {
  const identity = identityOf(chat.as);
  for (const [memberIdentity, key] of device.memberKeys(groupIdOf(chat.id))) {
    const userId = utf8.decode(memberIdentity);
    if (!isChatUser(chat, userId) || !(await isRegisteredKey(userId, key, identity))) {
      recheckChats.add(chat.id);
      throw new UnknownDevice();
    }
  }
}

/** Runs the send; after `UnknownDevice`, reconciles the chat and runs it once more. */
export async function retryAfterUnknownDevice<T>(chat: Chat, send: () => Promise<T>): Promise<T> {
  try {
    return await send();
  } catch (failure) {
    if (!(failure instanceof UnknownDevice)) throw failure;
  }
  lastReconciledAt.delete(chat.id);
  await reconcileChat(chat);
  return send();
}
