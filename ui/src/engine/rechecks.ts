// Once the inbox is drained: the chats whose commit could not be processed are forgotten and
// joined again, and the chats to re-check are reconciled afresh.
import { groupIdOf } from "../message";
import { lastReconciledAt, recheckChats, rejoinChats } from "./chat-memory";
import { getChat } from "./chat-fetch";
import { onDevice } from "./device-operation";
import { identityOfChat } from "./identities";
import { reconcileChat } from "./reconcile";

async function reconcileAfresh(chatId: string, forgetFirst: boolean): Promise<void> {
  const identity = identityOfChat(chatId);
  if (forgetFirst) await onDevice(identity, (device) => device.forgetGroup(groupIdOf(chatId)));
  const chat = await getChat(chatId, identity);
  lastReconciledAt.delete(chatId);
  await reconcileChat(chat);
}

/** Starts the rejoins and re-checks and empties both lists; nothing is waited for, failures are ignored. */
export function workOffRechecks(): void {
  const rejoin = [...rejoinChats];
  for (const chatId of rejoin) recheckChats.delete(chatId);
  const recheck = [...recheckChats];
  rejoinChats.clear();
  recheckChats.clear();
  void (async () => {
    for (const chatId of rejoin) await reconcileAfresh(chatId, true).catch(() => undefined);
    for (const chatId of recheck) await reconcileAfresh(chatId, false).catch(() => undefined);
  })();
}
