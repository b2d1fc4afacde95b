// What one inbox item does to the device and the vault record, inside its device operation: the
// membership items here, the message items in app-items.
import type { components } from "../../../docs/api/schema";
import { base64url } from "../codec/base64";
import type { CoreDevice } from "../core";
import { groupIdOf } from "../message";
import type { VaultContents } from "../vault";
import { applyToRecord, processMessageItem, type MessageItemResult } from "./app-items";
import { isGroupOf } from "./chat";
import { recheckChats } from "./chat-memory";
import { chatWithUsers } from "./chat-fetch";
import { WELCOME_FOR_ANOTHER_CHAT } from "./errors";
import { engineHooks } from "./hooks";
import type { Identity } from "./identities";
import { checkMemberDevices } from "./member-check";

export type InboxItem = components["schemas"]["InboxItem"];

/** What an item leaves to do once its operation is written: raise "chats" after a welcome, and the message results. */
export type ItemResult = MessageItemResult | { kind: "joined" };

const NOTHING: ItemResult = { kind: "nothing" };

async function processWelcome(device: CoreDevice, item: InboxItem, identity: Identity): Promise<ItemResult> {
  const groupId = device.join(base64url.decode(item.payload ?? ""));
  if (!isGroupOf(groupId, item.chatId)) throw new Error(WELCOME_FOR_ANOTHER_CHAT);
  try {
    await checkMemberDevices(device, await chatWithUsers(item.chatId, identity));
  } catch (failure) {
    device.forgetGroup(groupIdOf(item.chatId));
    throw failure;
  }
  engineHooks.dropTypingKeys(item.chatId);
  return { kind: "joined" };
}

function processCommit(device: CoreDevice, item: InboxItem): ItemResult {
  device.process(base64url.decode(item.payload ?? ""));
  engineHooks.dropTypingKeys(item.chatId);
  recheckChats.add(item.chatId);
  return NOTHING;
}

/** Applies the item to the device; `contents` is the record written back with it. */
export async function processItem(
  device: CoreDevice,
  contents: VaultContents,
  item: InboxItem,
  identity: Identity,
): Promise<ItemResult> {
  switch (item.kind) {
    case "welcome":
      return processWelcome(device, item, identity);
    case "commit":
      return processCommit(device, item);
    default: {
      const result = await processMessageItem(device, contents, item, identity);
      applyToRecord(contents, result, identity.userId);
      return result;
    }
  }
}
