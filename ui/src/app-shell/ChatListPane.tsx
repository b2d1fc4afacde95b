// The side pane's folders and list: tabs, synthetic rows, the folder's chats in order, empty texts.
import { useCallback, useEffect, useMemo } from "react";
import type { Chat } from "../engine";
import { translate } from "../i18n";
import { listRows, type RowActions } from "./chat-rows";
import { folderExtras } from "./folders";
import { OFFICIAL_CHAT_ID } from "./fragments";
import { orderedChats } from "./list-order";
import { RowCache } from "./row-cache";
import type { RowState } from "./row-fields";
import type { ShellController } from "./shell-controller";
import type { ShellData } from "./shell-store";
import { VirtualChatList, type ListRow } from "./VirtualChatList";

export interface ChatListPaneProps {
  data: ShellData;
  controller: ShellController;
  now: number;
  onChatMenu: (chat: Chat, x: number, y: number) => void;
}

export function ChatListPane({ data, controller, now, onChatMenu }: ChatListPaneProps) {
  const { store } = controller;
  const extras = useMemo(
    () => folderExtras(data.chats, data.requests, data.folder, data.official.messages.length),
    [data.chats, data.requests, data.folder, data.official.messages.length],
  );

  useEffect(() => {
    if (extras.closeArchived) store.update({ folder: "main" });
  }, [extras.closeArchived, store]);

  const cache = useMemo(() => new RowCache<ListRow>(), []);
  const actions = useMemo<RowActions>(
    () => ({
      openChat: (chat) => controller.openRow(chat),
      openSaved: () => void controller.openSaved(),
      openOfficial: () => controller.select(OFFICIAL_CHAT_ID),
      openArchived: () => store.update({ folder: "archived" }),
      chatMenu: onChatMenu,
      unread: (chat) => controller.unread(chat),
    }),
    [controller, store, onChatMenu],
  );
  const online = useCallback((userId: string) => data.presence[userId] === "online", [data.presence]);

  const rows = useMemo(() => {
    const state: RowState = {
      recent: data.recent,
      marks: data.marks,
      requests: data.requests,
      typing: data.typing,
      online,
      isOwn: controller.isOwn,
      now,
    };
    return listRows(orderedChats(data.chats, data.recent, data.folder), extras, data, state, actions, cache);
  }, [data, extras, now, controller, online, actions, cache]);

  return (
    <>
      {extras.tabs && (
        <div className="tw-folder-tabs" role="tablist" aria-label={translate("Folders")}>
          <button type="button" role="tab" aria-selected={data.folder === "main"} onClick={() => store.update({ folder: "main" })}>
            {translate("Chats")}
          </button>
          <button type="button" role="tab" aria-selected={data.folder === "archived"} onClick={() => store.update({ folder: "archived" })}>
            {translate("Archived")}
            <span className="tw-folder-count">{extras.archivedCount}</span>
          </button>
        </div>
      )}
      <VirtualChatList rows={rows} label={data.folder === "archived" ? translate("Archived") : translate("Chats")} short={extras.empty !== null} />
      {extras.empty && (
        <p className="tw-chat-list-empty">
          {extras.empty === "archived" ? translate("No archived chats.") : translate("No chats yet. Tap ✎ to start one.")}
        </p>
      )}
    </>
  );
}
