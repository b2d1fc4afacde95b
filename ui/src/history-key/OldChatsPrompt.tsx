import { useState } from "react";
import { translate } from "../i18n";
import { Button } from "../kit";
import { HistoryKeyUnlock } from "./HistoryKeyUnlock";

export interface OldChatsPromptProps {
  userId: string;
  hasPassword: boolean;
  /** Called once the key is on this device; the page reloads by default. */
  onUnlocked?: () => void;
}

/** Offers a device without the history key to fetch it. */
export function OldChatsPrompt({ userId, hasPassword, onUnlocked = () => window.location.reload() }: OldChatsPromptProps) {
  const [open, setOpen] = useState(false);
  return (
    <section className="tw-card tw-old-chats" aria-label={translate("Old chats")}>
      <h2 className="tw-card-title">{translate("Old chats")}</h2>
      {open ? (
        <HistoryKeyUnlock
          userId={userId}
          hasPassword={hasPassword}
          laterLabel={translate("Cancel")}
          onDone={(unlocked) => (unlocked ? onUnlocked() : setOpen(false))}
        />
      ) : (
        <>
          <p className="tw-card-text">{translate("They sync after a device where you’re logged in approves this one.")}</p>
          <Button variant="primary" onClick={() => setOpen(true)}>
            {translate("Sync now")}
          </Button>
        </>
      )}
    </section>
  );
}
