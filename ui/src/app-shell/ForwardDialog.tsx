// The "Forward to" dialog: every chat of the list, and whether the forward names its sender.
import { useState } from "react";
import type { Chat } from "../engine/chat";
import { forwardMessage, forwardName } from "../engine/send";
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
  /** The forward was sent: the caller closes the dialog, selects the chat and reloads the list. */
  onForwarded: (chat: Chat) => void;
  onClose: () => void;
  forward?: (entry: MessageEntry, chat: Chat, authorName: string | null) => Promise<unknown>;
}

export function forwardErrorText(error: unknown): string {
  return error instanceof Error && error.message !== "" ? error.message : translate("Could not forward.");
}

export function ForwardDialog({ entry, authorName, chats, onForwarded, onClose, forward = forwardMessage }: ForwardDialogProps) {
  const sender = forwardName(entry, authorName);
  const [showSender, setShowSender] = useState(true);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const pick = (chat: Chat) => {
    setBusy(true);
    setError(null);
    forward(entry, chat, showSender ? sender : null).then(
      () => onForwarded(chat),
      (failure: unknown) => {
        setBusy(false);
        setError(forwardErrorText(failure));
      },
    );
  };
  return (
    <Dialog title={translate("Forward to")} onCancel={onClose} closeOnOutside className="tw-pick-dialog">
      {sender !== null && (
        <label className="tw-check-line">
          <input type="checkbox" checked={showSender} onChange={(event) => setShowSender(event.target.checked)} />
          <span>{translate("Show sender ({name})", { name: `\u2068${sender}\u2069` })}</span>
        </label>
      )}
      <div className="tw-pick-list" role="list" aria-busy={busy}>
        {chats.map((chat) => (
          <div role="listitem" key={chat.id}>
            <PeerRow
              {...chatNaming(chat)}
              preview=""
              onClick={() => !busy && pick(chat)}
            />
          </div>
        ))}
      </div>
      <DialogFooter error={error} onCancel={onClose} />
    </Dialog>
  );
}
