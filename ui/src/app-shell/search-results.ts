// The search panel's rows: the matching chats, the people found and the matching messages, each under its heading.
import { badgesOf, profileColourIndex, type Badges } from "../badges";
import { chatDisplayName } from "../chat-row/display-name";
import type { Chat } from "../engine/chat";
import type { FoundUser } from "../engine/people";
import { translate } from "../i18n";
import type { MessageEntry } from "../message";
import { MESSAGE_RESULTS } from "./search-plan";

export type SearchItem =
  | { kind: "heading"; key: string; title: string }
  | { kind: "chat"; key: string; chat: Chat }
  | { kind: "person"; key: string; user: FoundUser }
  | { kind: "message"; key: string; entry: MessageEntry; chat: Chat };

/** People who already have a chat with the main identity are found in the Chats section instead. */
export function newPeople(people: readonly FoundUser[], chats: readonly Chat[]): FoundUser[] {
  const known = new Set(chats.flatMap((chat) => (chat.as === null && chat.peer ? [chat.peer.id] : [])));
  return people.filter((user) => !known.has(user.id));
}

export function searchItems(chats: readonly Chat[], matched: readonly Chat[], people: readonly FoundUser[], messages: readonly MessageEntry[]): SearchItem[] {
  const items: SearchItem[] = [];
  const section = (key: string, title: string, rows: SearchItem[]) => {
    if (rows.length > 0) items.push({ kind: "heading", key, title }, ...rows);
  };
  section("h-chats", translate("Chats"), matched.map((chat) => ({ kind: "chat", key: `c-${chat.id}`, chat })));
  section("h-people", translate("Global search"), newPeople(people, chats).map((user) => ({ kind: "person", key: `p-${user.id}`, user })));
  const byId = new Map(chats.map((chat) => [chat.id, chat]));
  section(
    "h-messages",
    translate("Messages"),
    messages.slice(0, MESSAGE_RESULTS).flatMap((entry) => {
      const chat = byId.get(entry.chatId);
      return chat ? [{ kind: "message" as const, key: `m-${entry.chatId}-${entry.messageId}`, entry, chat }] : [];
    }),
  );
  return items;
}

/** A chat's badges as its row shows them: an own persona's chat says so, else the peer's. */
export function chatBadges(chat: Chat): Badges {
  if (chat.as !== null) return { label: { text: translate("You’re anonymous") } };
  return badgesOf(chat.peer?.badges);
}

/** What names and pictures a chat's row: the peer's profile and colour, the chat's badges, Saved Messages' look. */
export function chatNaming(chat: Chat) {
  return {
    userId: chat.peer?.id,
    saved: chat.kind === "self",
    badges: chatBadges(chat),
    colorIndex: profileColourIndex(chat.peer?.badges),
    nameOf: (name: string) => chatDisplayName(chat, name),
  };
}
