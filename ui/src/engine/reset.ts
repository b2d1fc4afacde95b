// Drops everything the engine holds in page memory (the page's chat state ends).
import { forgetChatMemory } from "./chat-memory";
import { forgetSavedMessages } from "./chats";
import { forgetIdentities } from "./identities";
import { forgetMessageRequests } from "./message-requests";
import { forgetPersonaNames } from "./personas";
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
}
