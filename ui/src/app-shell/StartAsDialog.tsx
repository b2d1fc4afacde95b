// The choice of starting a chat with a user name as oneself or anonymously.
import { useEffect, useRef, useState, type Ref } from "react";
import type { Chat } from "../engine/chat";
import { translate } from "../i18n";
import { Dialog } from "../kit";
import { DialogFooter } from "./DialogFooter";
import { startChat, startErrorText, type ChatStarters, type StartChoice } from "./open-by-username";
import "./dialogs.css";

export interface StartAsDialogProps {
  username: string;
  /** The chat is open: the caller closes the dialog, clears the search, reloads the list and selects it. */
  onStarted: (chat: Chat) => void;
  onCancel: () => void;
  starters?: ChatStarters;
}

function Choice({ label, line, disabled, onPick, buttonRef }: {
  label: string;
  line: string;
  disabled: boolean;
  onPick: () => void;
  buttonRef?: Ref<HTMLButtonElement>;
}) {
  return (
    <button ref={buttonRef} type="button" className="tw-start-choice" disabled={disabled} onClick={onPick}>
      <span className="tw-start-choice-label">{label}</span>
      <span className="tw-start-choice-line">{line}</span>
    </button>
  );
}

export function StartAsDialog({ username, onStarted, onCancel, starters }: StartAsDialogProps) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const first = useRef<HTMLButtonElement>(null);
  // A choice that finishes after Cancel opens nothing.
  const shown = useRef(true);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);
  const pick = (choice: StartChoice) => {
    setBusy(true);
    setError(null);
    startChat(username, choice, starters).then(
      (chat) => shown.current && onStarted(chat),
      (failure: unknown) => {
        if (!shown.current) return;
        setBusy(false);
        setError(startErrorText(failure, username));
      },
    );
  };
  return (
    <Dialog title={translate("Message @{name}", { name: username })} onCancel={onCancel} initialFocus={() => first.current}>
      <div className="tw-start-choices">
        <Choice
          buttonRef={first}
          label={translate("As me")}
          line={translate("They see your name and username.")}
          disabled={busy}
          onPick={() => pick("me")}
        />
        <Choice
          label={translate("Anonymously")}
          line={translate("They see a random name and an anonymous badge, never your name or username, and must accept the chat first.")}
          disabled={busy}
          onPick={() => pick("anonymous")}
        />
      </div>
      <DialogFooter error={error} onCancel={onCancel} />
    </Dialog>
  );
}
