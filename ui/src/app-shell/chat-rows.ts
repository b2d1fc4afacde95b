// The list's rows: the synthetic rows of the main folder above the folder's chats.
import { profileColourIndex } from "../badges";
import { chatDisplayName } from "../chat-row";
import { formatListTime } from "../dates";
import type { Chat } from "../engine";
import { plainText } from "../text/plain-text";
import { brand } from "../api/origins";
import { translate } from "../i18n";
import { OFFICIAL_CHAT_ID } from "./fragments";
import type { FolderExtras } from "./folders";
import type { RowCache } from "./row-cache";
import { peerRequest, rowFields, rowFieldsUntil, type RowState } from "./row-fields";
import { chatBadges } from "./search-results";
import type { ShellData } from "./shell-store";
import type { ListEntry, ListRow } from "./VirtualChatList";

export interface RowActions {
  openChat: (chat: Chat) => void;
  openSaved: () => void;
  openOfficial: () => void;
  openArchived: () => void;
  chatMenu: (chat: Chat, x: number, y: number) => void;
  unread: (chat: Chat) => number;
}

const NO_MENU = () => undefined;

/** The chat's row, taken from the cache while the chat, its entries, marks, typing, presence, request,
 * selection, unread count and the actions are the ones it was made from; made only once drawn. */
function chatRow(chat: Chat, data: ShellData, state: RowState, actions: RowActions, cache: RowCache<ListRow>): ListEntry {
  const selected = data.view === "chat" && data.selection === chat.id;
  const unread = actions.unread(chat);
  const inputs = [
    chat,
    state.recent[chat.id],
    state.marks[chat.id],
    state.typing[chat.id],
    chat.peer !== null && state.online(chat.peer.id),
    peerRequest(chat, state.requests),
    state.isOwn,
    selected,
    unread,
    actions,
  ];
  const row = cache.row(chat.id, inputs, state.now, () => ({
    row: makeChatRow(chat, state, actions, selected, unread),
    until: rowFieldsUntil(chat, state),
  }));
  return { key: chat.id, row };
}

function makeChatRow(chat: Chat, state: RowState, actions: RowActions, selected: boolean, unread: number): ListRow {
  const fields = rowFields(chat, state);
  const badges = chatBadges(chat);
  return {
    profileOf: chat.peer && badges.anonymous === undefined ? chat.peer.id : undefined,
    nameOf: (profileName) => chatDisplayName(chat, profileName),
    name: chatDisplayName(chat),
    ...fields,
    unread,
    saved: chat.kind === "self",
    badges,
    colorIndex: profileColourIndex(chat.peer?.badges),
    pinned: chat.pinned,
    markedUnread: chat.markedUnread && !selected,
    selected,
    onClick: () => actions.openChat(chat),
    onMenu: (x, y) => actions.chatMenu(chat, x, y),
  };
}

const fixedRow = (key: string, row: ListRow): ListEntry => ({ key, row: () => row });

/** The rows of the shown folder in order, the Saved Messages, official and requests rows included; the chats'
 * rows come from `cache` where nothing they read has changed. */
export function listRows(
  chats: readonly Chat[],
  extras: FolderExtras,
  data: ShellData,
  state: RowState,
  actions: RowActions,
  cache: RowCache<ListRow>,
): ListEntry[] {
  cache.begin();
  const rows = chats.map((chat) => chatRow(chat, data, state, actions, cache));
  cache.end();
  const above: ListEntry[] = [];
  if (extras.savedRow) {
    above.push(
      fixedRow("saved", {
        name: translate("Saved Messages"),
        preview: translate("Notes, links and files for yourself"),
        saved: true,
        onClick: actions.openSaved,
        onMenu: NO_MENU,
      }),
    );
  }
  if (extras.officialRow) {
    const newest = data.official.messages[0]!;
    const open = data.view === "chat" && data.selection === OFFICIAL_CHAT_ID;
    above.push(
      fixedRow(OFFICIAL_CHAT_ID, {
        name: brand.name,
        official: true,
        preview: plainText(newest.body),
        time: formatListTime(newest.at, state.now),
        unread: open ? 0 : data.official.unread,
        muted: data.official.muted,
        selected: open,
        onClick: actions.openOfficial,
        onMenu: NO_MENU,
      }),
    );
  }
  if (extras.requestsRow > 0) {
    above.push(
      fixedRow("requests", {
        name: translate("Message requests"),
        preview: translate("{count} from people you haven’t chatted with", { count: extras.requestsRow }),
        unread: extras.requestsRow,
        onClick: actions.openArchived,
        onMenu: NO_MENU,
      }),
    );
  }
  // The official row stands right after the self chat when that chat leads the list.
  const selfFirst = chats[0]?.kind === "self";
  if (!extras.savedRow && selfFirst && extras.officialRow) return [rows[0]!, ...above, ...rows.slice(1)];
  return [...above, ...rows];
}
