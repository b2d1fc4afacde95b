// The "Forward to" dialog: every chat of the list, and whether the forward names its sender.
import { useState } from "react";
import type { Chat } from "../engine/chat";
import { forwardName } from "../engine/send";
import { translate } from "../i18n";
import { Dialog } from "../kit";
import { DialogFooter } from "./DialogFooter";
import type { MessageEntry } from "../message";
import { PeerRow } from "./PeerRow";
import { chatNaming } from "./search-results";
import "./dialogs.css";

export interface ForwardDialogProps {
  entry: MessageEntry;
  /** The entry's author's name as the chat view shows it. */
  authorName: string | null;
  /** Every chat of the list, in server order. */
  chats: readonly Chat[];
  /** A chat was picked, with the sender name the forward carries: the caller closes the dialog and forwards. */
  onPick: (chat: Chat, senderName: string | null) => void;
  onClose: () => void;
}

export function ForwardDialog({ entry, authorName, chats, onPick, onClose }: ForwardDialogProps) {
  const sender = forwardName(entry, authorName);
  const [showSender, setShowSender] = useState(true);
  return (
    <Dialog title={translate("Forward to")} onCancel={onClose} closeOnOutside className="tw-pick-dialog">
      {sender !== null && (
        <label className="tw-check-line">
          <input type="checkbox" checked={showSender} onChange={(event) => setShowSender(event.target.checked)} />
          <span>{translate("Show sender ({name})", { name: `\u2068${sender}\u2069` })}</span>
        </label>
      )}
      <div className="tw-pick-list" role="list">
        {chats.map((chat) => (
          <div role="listitem" key={chat.id}>
            <PeerRow
              {...chatNaming(chat)}
              preview=""
              onClick={() => onPick(chat, showSender ? sender : null)}
            />
          </div>
        ))}
      </div>
      <DialogFooter onCancel={onClose} />
    </Dialog>
  );
}
