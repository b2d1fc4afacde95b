// Changing a chat's group inside the caller's device operation: a commit sent to the service and
// merged only once the service took it, and the group info published after every change.
import type { CoreDevice } from "../core";
import { base64url } from "../codec/base64";
import { engineHooks } from "./hooks";
import type { Identity } from "./identities";
import { call } from "./requests";

export interface CommitFields {
  addDevices?: string[];
  welcomes?: Array<{ deviceId: string; payload: string }>;
}

/** A commit the core made (and keeps pending), with the further fields of its request. */
export interface MadeCommit {
  commit: Uint8Array;
  fields?: CommitFields;
}

/**
 * Makes the commit (pending in the core), posts it with the epoch it was made in, and merges it once
 * the service has taken it; a refused commit is discarded and its failure passed on.
 */
export async function commitChange(
  identity: Identity,
  device: CoreDevice,
  chatId: string,
  groupId: Uint8Array,
  makeCommit: () => MadeCommit,
): Promise<void> {
  const epoch = device.epoch(groupId);
  const { commit, fields } = makeCommit();
  try {
    await call(identity, (api) =>
      api.POST("/v1/messages/commit", { body: { chatId, epoch, payload: base64url.encode(commit), ...fields } }),
    );
  } catch (failure) {
    device.discardPendingCommit(groupId);
    throw failure;
  }
  device.mergePendingCommit(groupId);
  engineHooks.dropTypingKeys(chatId);
  uploadGroupInfo(identity, device, chatId, groupId);
}

/** Publishes the group info of the current epoch; not waited for, and any failure is ignored. */
export function uploadGroupInfo(identity: Identity, device: CoreDevice, chatId: string, groupId: Uint8Array): void {
  let body: { chatId: string; epoch: number; groupInfo: string };
  try {
    body = { chatId, epoch: device.epoch(groupId), groupInfo: base64url.encode(device.groupInfo(groupId)) };
  } catch {
    return;
  }
  call(identity, (api) => api.POST("/v1/messages/group-info", { body })).catch(() => undefined);
}
