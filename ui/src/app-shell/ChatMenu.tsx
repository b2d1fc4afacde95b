// The chat menu ("Chat options") at the row's menu point, and the delete dialog it opens.
import { useState } from "react";
import type { Chat } from "../engine";
import { translate } from "../i18n";
import { ConfirmDialog, ContextMenu, type ContextMenuItem } from "../kit";
import { chatMenuItems, type ChatMenuAction } from "./chat-menu";
import type { ShellController } from "./shell-controller";

export interface ChatMenuProps {
  chat: Chat;
  x: number;
  y: number;
  unread: number;
  onAction: (action: Exclude<ChatMenuAction, "delete">) => void;
  onDelete: () => void;
  onClose: () => void;
}

const LABELS: Record<ChatMenuAction, () => string> = {
  pin: () => translate("Pin"),
  unpin: () => translate("Unpin"),
  mute: () => translate("Mute"),
  unmute: () => translate("Unmute"),
  read: () => translate("Mark as read"),
  unread: () => translate("Mark as unread"),
  archive: () => translate("Archive"),
  unarchive: () => translate("Unarchive"),
  delete: () => translate("Delete chat"),
};

export function ChatMenu({ chat, x, y, unread, onAction, onDelete, onClose }: ChatMenuProps) {
  const items: ContextMenuItem[] = chatMenuItems(chat, unread).map((action) =>
    action === "delete"
      ? { label: chat.kind === "self" ? translate("Clear history") : LABELS.delete(), danger: true, onSelect: onDelete }
      : { label: LABELS[action](), onSelect: () => onAction(action) },
  );
  return <ContextMenu x={x} y={y} label={translate("Chat options")} items={items} onClose={onClose} />;
}

export interface ChatMenuAt {
  chat: Chat;
  x: number;
  y: number;
}

export interface ChatMenuHostProps {
  menu: ChatMenuAt | null;
  controller: ShellController;
  onClose: () => void;
}

/** The open menu and, once "Delete chat" is picked, its dialog. */
export function ChatMenuHost({ menu, controller, onClose }: ChatMenuHostProps) {
  const [deleting, setDeleting] = useState<Chat | null>(null);
  return (
    <>
      {menu && (
        <ChatMenu
          chat={menu.chat}
          x={menu.x}
          y={menu.y}
          unread={controller.unread(menu.chat)}
          onAction={(action) => {
            onClose();
            void controller.menuAction(menu.chat, action);
          }}
          onDelete={() => {
            onClose();
            setDeleting(menu.chat);
          }}
          onClose={onClose}
        />
      )}
      {deleting && (
        <DeleteChatDialog
          chat={deleting}
          onConfirm={(alsoForPeer) => {
            setDeleting(null);
            void controller.removeChat(deleting, alsoForPeer);
          }}
          onCancel={() => setDeleting(null)}
        />
      )}
    </>
  );
}

export interface DeleteChatDialogProps {
  chat: Chat;
  onConfirm: (alsoForPeer: boolean) => void;
  onCancel: () => void;
}

/** Mounted afresh each time it opens, so the check box starts unchecked. */
export function DeleteChatDialog({ chat, onConfirm, onCancel }: DeleteChatDialogProps) {
  const [alsoForPeer, setAlsoForPeer] = useState(false);
  const self = chat.kind === "self";
  return (
    <ConfirmDialog
      title={self ? translate("Clear Saved Messages?") : translate("Delete this chat?")}
      tone="danger"
      confirmLabel={self ? translate("Clear") : translate("Delete")}
      onConfirm={() => onConfirm(alsoForPeer)}
      onCancel={onCancel}
    >
      <p>
        {self
          ? translate("All your saved notes will be removed from your devices.")
          : translate("Its messages will be removed from your devices. The chat comes back if a new message arrives.")}
      </p>
      {chat.kind === "direct" && chat.peer && (
        <label className="tw-check-row">
          <input type="checkbox" checked={alsoForPeer} onChange={(event) => setAlsoForPeer(event.target.checked)} />
          <span>{translate("Also delete for @{name}", { name: chat.peer.username })}</span>
        </label>
      )}
    </ConfirmDialog>
  );
}
