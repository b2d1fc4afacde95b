// Where the chat info panel stands beside the view; until the full panel is mounted, its frame with
// the title and the close button.
import type { Chat } from "../engine";
import { translate } from "../i18n";
import { Button } from "../kit";
import type { SafetyResult } from "./operations";

export interface InfoPanelProps {
  chat: Chat;
  myId: string;
  name: string;
  bio: string;
  photo?: string;
  onChanged: () => void;
  onSafety: (result: SafetyResult) => void;
  onLeave: () => void;
  onClose: () => void;
}

export function InfoPanelSlot({ name, onClose }: InfoPanelProps) {
  return (
    <aside className="tw-chat-info" aria-label={translate("Chat info")}>
      <header className="tw-chat-info-head">
        <h2>{translate("Chat info")}</h2>
        <Button variant="ghost" icon="close" label={translate("Close chat info")} onClick={onClose} />
      </header>
      <p className="tw-chat-info-name">
        <bdi>{name}</bdi>
      </p>
    </aside>
  );
}
