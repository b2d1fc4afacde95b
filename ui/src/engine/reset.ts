// Drops everything the engine holds in page memory (the page's chat state ends).
import { forgetSearchCache } from "./archive-read";
import { forgetAttachmentOwners } from "./attachment-owners";
import { forgetChatMemory } from "./chat-memory";
import { forgetSavedMessages } from "./chats";
import { forgetIdentities } from "./identities";
import { forgetMessageRequests } from "./message-requests";
import { forgetPersonaNames } from "./personas";
import { resetOwnProfileCache } from "./profile-share";
import { forgetDeliveredQueue } from "./receipts";
import { forgetRegisteredKeys } from "./registered-keys";
import { clearRelationships } from "./relationship-cache";

export function resetEngine(): void {
  forgetIdentities();
  forgetChatMemory();
  forgetSavedMessages();
  forgetMessageRequests();
  forgetPersonaNames();
  forgetRegisteredKeys();
  clearRelationships();
  forgetSearchCache();
  forgetAttachmentOwners();
  forgetDeliveredQueue();
  resetOwnProfileCache();
}
