// What follows an inbox item once its device operation is written: the device cache, the events,
// the delivered-receipt queue and the profiles to read again.
import type { MessageEntry } from "../message";
import { raiseEngineEvent } from "./events";
import type { Identity } from "./identities";
import type { ItemResult } from "./inbox-items";
import { appendAllToCache, dropChatCache } from "./message-cache";
import { queueDelivered } from "./receipts";
import { forgetRelationship } from "./relationships";
import { engineSeams } from "./seams";

/**
 * Follows up the items' results in order. Each message is in the device cache before its event;
 * the messages in a row share one cache step, which comes before anything else that follows. The
 * history key, when given, is the one the items' operation read.
 */
export async function followUpItems(
  results: readonly ItemResult[],
  identity: Identity,
  historyKey?: Uint8Array | null,
): Promise<void> {
  let messages: MessageEntry[] = [];
  const raiseMessages = async () => {
    if (messages.length === 0) return;
    const entries = messages;
    messages = [];
    await appendAllToCache(entries, historyKey);
    for (const entry of entries) raiseMessage(entry, identity);
  };
  for (const result of results) {
    if (result.kind === "message") {
      messages.push(result.entry);
      continue;
    }
    await raiseMessages();
    await followUpOther(result);
  }
  await raiseMessages();
}

function raiseMessage(entry: MessageEntry, identity: Identity): void {
  raiseEngineEvent("message", entry);
  if (entry.from !== identity.userId && entry.op === undefined) queueDelivered(entry.chatId, entry.from, entry.at, identity);
}

async function followUpOther(result: Exclude<ItemResult, { kind: "message" }>): Promise<void> {
  switch (result.kind) {
    case "joined":
      raiseEngineEvent("chats");
      return;
    case "revoked":
      await dropChatCache(result.chatId);
      raiseEngineEvent("revoked", { chatId: result.chatId, messageId: result.messageId });
      return;
    case "cleared":
      await dropChatCache(result.chatId);
      raiseEngineEvent("cleared", { chatId: result.chatId });
      return;
    case "read":
    case "delivered":
    case "myread":
      raiseEngineEvent("read", { kind: result.kind, chatId: result.chatId, upTo: result.upTo });
      return;
    case "myprofiles":
      for (const userId of Object.keys(result.profiles)) {
        engineSeams.forgetPeerProfiles(userId);
        raiseEngineEvent("profile", { userId });
      }
      return;
    case "profile":
      engineSeams.forgetPeerProfiles(result.userId);
      forgetRelationship(result.userId);
      raiseEngineEvent("profile", { userId: result.userId });
      return;
    default:
  }
}
