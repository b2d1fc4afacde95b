// The notes above the thread: the peer's trust note, a business's away text and an anonymous
// persona's reminder.
import { AnonymousBadge, TrustNote } from "../badges";
import type { BusinessCard } from "../business";
import { AwayNote } from "../business/AwayNote";
import type { Chat } from "../engine";
import { translate } from "../i18n";

export interface ChatNotesProps {
  chat: Chat;
  name: string;
  /** The persona's name in a persona chat. */
  alias: string;
  card: BusinessCard | null;
  incomingRequest: boolean;
}

export function ChatNotes({ chat, name, alias, card, incomingRequest }: ChatNotesProps) {
  return (
    <div className="tw-chat-notes">
      {chat.kind === "direct" && chat.as === null && chat.peer && <TrustNote badges={chat.peer.badges} />}
      {card && !incomingRequest && <AwayNote card={card} />}
      {chat.as !== null && (
        <div className="tw-chat-persona-note" role="note">
          <AnonymousBadge label={translate("You’re anonymous here")} />
          <strong>{translate("You’re anonymous here")}</strong>
          <p>{translate("{name} sees you as “{alias}”, never your name or username.", { name, alias })}</p>
        </div>
      )}
    </div>
  );
}
