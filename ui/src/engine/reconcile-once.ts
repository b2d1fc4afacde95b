// One reconciliation of a chat: make its group hold exactly the registered devices of its users.
// Every core step is one device operation on the chat identity's vault view, with the commits it
// sends inside it; the refound, the key lookups and the claims run outside it.
import { base64url } from "../codec/base64";
import type { CoreDevice } from "../core";
import { groupIdOf } from "../message";
import { listsDevice, type Chat } from "./chat";
import { memberUsers } from "./chat-memory";
import { getChat } from "./chat-fetch";
import { onDevice } from "./device-operation";
import { KEY_PACKAGE_REFUSED, NotInChatYet } from "./errors";
import { commitChange, uploadGroupInfo } from "./group-changes";
import { identityOf, type Identity } from "./identities";
import { joinFromGroupInfo } from "./join";
import { bytesEqual, fetchDevicesOf, type RegisteredDevice } from "./registered-keys";
import { call } from "./requests";

interface Candidate {
  deviceId: string;
  userId: string;
  keyPackage: Uint8Array;
}

const utf8 = new TextDecoder();

/** Steps 2 and 3: this device listed in the chat, joining it or founding the group anew as needed. */
async function ensureListed(identity: Identity, chat: Chat): Promise<Chat> {
  let current = await getChat(chat.id, identity);
  if (current.devices.length === 0) {
    try {
      await call(identity, (api) => api.POST("/v1/chats/{chatId}/refound", { params: { path: { chatId: chat.id } } }));
    } catch {
      throw new NotInChatYet();
    }
    await onDevice(identity, (device) => device.forgetGroup(groupIdOf(chat.id)));
    current = await getChat(chat.id, identity);
  }
  // Also after a refound: when another device founded the group first, this one joins it.
  if (current.devices.length > 0 && !listsDevice(current, identity.deviceId)) {
    await joinFromGroupInfo(current);
    current = await getChat(chat.id, identity);
    if (!listsDevice(current, identity.deviceId)) throw new NotInChatYet();
  }
  return current;
}

/** Step 5: one key package of each device the chat does not list yet. */
async function claimCandidates(identity: Identity, current: Chat, users: string[]): Promise<Candidate[]> {
  const claimed = await Promise.all(
    users.map(async (userId) => {
      const { devices } = await call(identity, (api) => api.POST("/v1/devices/claim", { body: { userId } }));
      return (Array.isArray(devices) ? devices : []).flatMap((device) =>
        typeof device.deviceId === "string" &&
        device.deviceId !== "" &&
        typeof device.keyPackage === "string" &&
        device.keyPackage !== "" &&
        !listsDevice(current, device.deviceId)
          ? [{ deviceId: device.deviceId, userId, keyPackage: base64url.decode(device.keyPackage) }]
          : [],
      );
    }),
  );
  return claimed.flat();
}

/** Step 6c: the candidates whose key package is that of the device it was claimed for. */
function acceptedCandidates(device: CoreDevice, candidates: Candidate[], registered: RegisteredDevice[]): Candidate[] {
  return candidates.filter((candidate) => {
    let owner: [Uint8Array, Uint8Array];
    try {
      owner = device.keyPackageOwner(candidate.keyPackage);
    } catch {
      return false;
    }
    const [identity, key] = owner;
    const matches =
      utf8.decode(identity) === candidate.userId &&
      registered.some(
        (held) => held.deviceId === candidate.deviceId && held.userId === candidate.userId && bytesEqual(held.key, key),
      );
    if (!matches) console.warn(KEY_PACKAGE_REFUSED);
    return matches;
  });
}

/** Step 6b: the signature keys of group members that are no registered device of the chat's users. */
function staleKeys(device: CoreDevice, groupId: Uint8Array, registered: RegisteredDevice[]): Uint8Array[] {
  const own = device.signatureKey();
  return device
    .memberKeys(groupId)
    .filter(
      ([identity, key]) =>
        !bytesEqual(key, own) &&
        !registered.some((held) => held.userId === utf8.decode(identity) && bytesEqual(held.key, key)),
    )
    .map(([, key]) => key);
}

/** Step 6, one device operation: "rejoin" when the core lacks a group it may not found. */
function updateGroup(
  identity: Identity,
  current: Chat,
  registered: RegisteredDevice[],
  candidates: Candidate[],
): Promise<"done" | "rejoin"> {
  return onDevice(identity, async (device) => {
    const groupId = groupIdOf(current.id);
    try {
      device.epoch(groupId);
    } catch {
      const founding =
        current.epoch === 0 && current.devices.length === 1 && current.devices[0]?.deviceId === identity.deviceId;
      if (!founding) return "rejoin";
      device.createGroup(groupId);
    }
    const stale = staleKeys(device, groupId, registered);
    const accepted = acceptedCandidates(device, candidates, registered);
    if (stale.length > 0) {
      await commitChange(identity, device, current.id, groupId, () => ({ commit: device.removeMembers(groupId, stale) }));
    }
    if (!current.joinInfo && stale.length === 0 && accepted.length === 0) {
      uploadGroupInfo(identity, device, current.id, groupId);
    }
    if (accepted.length > 0) {
      await commitChange(identity, device, current.id, groupId, () => {
        const added = device.addMembers(groupId, accepted.map((candidate) => candidate.keyPackage));
        const payload = base64url.encode(added.welcome);
        return {
          commit: added.commit,
          fields: {
            addDevices: accepted.map((candidate) => candidate.deviceId),
            welcomes: accepted.map((candidate) => ({ deviceId: candidate.deviceId, payload })),
          },
        };
      });
    }
    return "done";
  });
}

export async function reconcileOnce(chat: Chat): Promise<void> {
  const identity = identityOf(chat.as);
  const current = await ensureListed(identity, chat);
  const lists = await Promise.all(memberUsers(current).map((userId) => fetchDevicesOf(identity, userId)));
  const registered = lists.flat();
  const toClaim = memberUsers(current).filter((_, at) => lists[at]!.some((held) => !listsDevice(current, held.deviceId)));
  const candidates = await claimCandidates(identity, current, toClaim);
  if ((await updateGroup(identity, current, registered, candidates)) === "rejoin") {
    await joinFromGroupInfo(current, true);
    await reconcileOnce(chat);
  }
}
