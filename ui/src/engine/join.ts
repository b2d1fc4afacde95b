// Joining a chat's group from the group info the service holds: an external commit, checked
// against the chat's registered devices before it is sent.
import { ApiError } from "../api/api-error";
import { base64url } from "../codec/base64";
import type { CoreDevice } from "../core";
import { groupIdOf } from "../message";
import { isGroupOf, listsDevice, type Chat } from "./chat";
import { memberUsers } from "./chat-memory";
import { getChat } from "./chat-fetch";
import { onDevice } from "./device-operation";
import { FOREIGN_JOIN_DETAILS, NotInChatYet } from "./errors";
import { raiseEngineEvent } from "./events";
import { uploadGroupInfo } from "./group-changes";
import { engineHooks } from "./hooks";
import { identityOf, type Identity } from "./identities";
import { bytesEqual, fetchDevicesOf, type RegisteredDevice } from "./registered-keys";
import { call } from "./requests";

export const JOIN_ATTEMPTS = 3;

const utf8 = new TextDecoder();

function isListedMember(device: CoreDevice, groupId: Uint8Array, registered: RegisteredDevice[]): boolean {
  return device
    .memberKeys(groupId)
    .every(([identity, key]) => registered.some((held) => held.userId === utf8.decode(identity) && bytesEqual(held.key, key)));
}

type Attempt = "joined" | "conflict";

/** One device operation: forget the group, join it externally, check its members, post the join. */
function joinOnce(identity: Identity, chat: Chat, groupInfo: Uint8Array, epoch: number, registered: RegisteredDevice[]) {
  return onDevice(identity, async (device): Promise<Attempt> => {
    const chatGroup = groupIdOf(chat.id);
    device.forgetGroup(chatGroup);
    const [groupId, commit] = device.joinExternal(groupInfo);
    if (!isGroupOf(groupId, chat.id) || !isListedMember(device, groupId, registered)) {
      device.forgetGroup(groupId);
      throw new Error(FOREIGN_JOIN_DETAILS);
    }
    try {
      await call(identity, (api) =>
        api.POST("/v1/messages/join", { body: { chatId: chat.id, epoch, payload: base64url.encode(commit) } }),
      );
    } catch (failure) {
      device.forgetGroup(chatGroup);
      if (failure instanceof ApiError && failure.code === "epoch_conflict") return "conflict";
      throw failure;
    }
    device.mergePendingCommit(chatGroup);
    engineHooks.dropTypingKeys(chat.id);
    uploadGroupInfo(identity, device, chat.id, chatGroup);
    return "joined";
  });
}

/**
 * Joins the chat's group from its published group info, at most `JOIN_ATTEMPTS` times while other
 * devices change the group first. Unless forced, a later attempt first looks whether another device
 * has added this one meanwhile.
 */
export async function joinFromGroupInfo(chat: Chat, forced = false): Promise<void> {
  const identity = identityOf(chat.as);
  for (let attempt = 1; attempt <= JOIN_ATTEMPTS; attempt += 1) {
    if (attempt > 1 && !forced && listsDevice(await getChat(chat.id, identity), identity.deviceId)) return;
    let info: { groupInfo?: string; epoch?: number };
    try {
      info = await call(identity, (api) => api.GET("/v1/messages/group-info", { params: { query: { chatId: chat.id } } }));
    } catch (failure) {
      if (failure instanceof ApiError && failure.code === "no_join_info") throw new NotInChatYet();
      throw failure;
    }
    const registered = (await Promise.all(memberUsers(chat).map((userId) => fetchDevicesOf(identity, userId)))).flat();
    const outcome = await joinOnce(identity, chat, base64url.decode(info.groupInfo ?? ""), info.epoch ?? 0, registered);
    if (outcome === "joined") {
      raiseEngineEvent("chats");
      return;
    }
  }
  throw new NotInChatYet();
}
