// What stands around the rows of a folder: the tabs, the synthetic rows and the empty text.
import type { Chat } from "../engine/chat";
import type { MessageRequest } from "../engine/message-requests";
import { peerRequest } from "./row-fields";
import type { Folder } from "./list-order";

export interface FolderExtras {
  tabs: boolean;
  archivedCount: number;
  savedRow: boolean;
  officialRow: boolean;
  /** Archived chats whose peer's contact request is incoming. */
  requestsRow: number;
  empty: "archived" | "main" | null;
  /** The archived folder closes by itself when it became empty while chats exist. */
  closeArchived: boolean;
}

export function folderExtras(
  chats: readonly Chat[],
  requests: ReadonlyMap<string, MessageRequest>,
  folder: Folder,
  officialMessages: number,
): FolderExtras {
  const archived = chats.filter((chat) => chat.archived);
  const main = folder === "main";
  const requestsRow = main ? archived.filter((chat) => peerRequest(chat, requests)?.direction === "incoming").length : 0;
  const shown = main ? chats.length - archived.length : archived.length;
  return {
    tabs: archived.length > 0 || !main,
    archivedCount: archived.length,
    savedRow: main && !chats.some((chat) => chat.kind === "self"),
    officialRow: main && officialMessages > 0,
    requestsRow,
    empty: shown > 0 ? null : main ? (requestsRow > 0 ? null : "main") : "archived",
    closeArchived: !main && archived.length === 0 && chats.length > 0,
  };
}
