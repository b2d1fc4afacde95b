import { badgesOf } from "../badges";
import type { Chat } from "../engine/chat";
import { translate } from "../i18n";

/** A chat's name: the peer's anonymous alias, else its profile name, else "@" and its user name. */
export function chatDisplayName(chat: Pick<Chat, "peer">, profileName?: string): string {
  const peer = chat.peer;
  if (!peer) return translate("Saved Messages");
  return badgesOf(peer.badges).anonymous ?? (profileName || `@${peer.username}`);
}
