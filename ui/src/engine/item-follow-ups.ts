// What follows an inbox item once its device operation is written: the device cache, the events,
// the delivered-receipt queue and the profiles to read again.
import { raiseEngineEvent } from "./events";
import type { Identity } from "./identities";
import type { ItemResult } from "./inbox-items";
import { appendToCache, dropChatCache } from "./message-cache";
import { queueDelivered } from "./receipts";
import { forgetRelationship } from "./relationships";
import { engineSeams } from "./seams";

export async function followUpItem(result: ItemResult, identity: Identity): Promise<void> {
  switch (result.kind) {
    case "joined":
      raiseEngineEvent("chats");
      return;
    case "message": {
      const { entry } = result;
      await appendToCache(entry);
      raiseEngineEvent("message", entry);
      if (entry.from !== identity.userId && entry.op === undefined) queueDelivered(entry.chatId, entry.from, entry.at, identity);
      return;
    }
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
