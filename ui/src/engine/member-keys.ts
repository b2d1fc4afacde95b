// Fresh device keys of everyone an inbox page may speak of, before it is processed.
import { chatWithUsers } from "./chat-fetch";
import type { Identity } from "./identities";
import { fetchDevicesOf, keysAreStale } from "./registered-keys";

/** Refreshes, in parallel, the keys older than 30 s of the identity's user and of the chats' users. */
export async function prefetchMemberKeys(chatIds: readonly string[], identity: Identity): Promise<void> {
  const users = new Set([identity.userId]);
  const chats = await Promise.all(
    [...new Set(chatIds)].filter((chatId) => chatId !== "").map((chatId) => chatWithUsers(chatId, identity).catch(() => null)),
  );
  for (const chat of chats) {
    if (!chat) continue;
    if (chat.peer && chat.peer.id !== "") users.add(chat.peer.id);
    for (const device of chat.devices) if (device.userId !== "") users.add(device.userId);
  }
  await Promise.all(
    [...users].filter((userId) => keysAreStale(userId)).map((userId) => fetchDevicesOf(identity, userId).catch(() => undefined)),
  );
}
