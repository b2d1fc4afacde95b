import { translate } from "../i18n";
import type { QuickReply } from "./quick-replies";
import "./business.css";

/** The composer's offered replies; a pick hands the reply to the composer. */
export function QuickReplyList({ replies, onPick }: { replies: QuickReply[]; onPick: (reply: QuickReply) => void }) {
  if (replies.length === 0) return null;
  return (
    <ul className="tw-quick-replies" aria-label={translate("Quick replies")}>
      {replies.map((reply) => (
        <li key={reply.shortcut}>
          <button type="button" className="tw-quick-reply" onClick={() => onPick(reply)}>
            <strong dir="auto">/{reply.shortcut}</strong>
            <span className="tw-business-text" dir="auto">{reply.text}</span>
          </button>
        </li>
      ))}
    </ul>
  );
}
