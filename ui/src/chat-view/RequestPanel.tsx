// The panel of an incoming contact request: who asks, the facts of their account, and the answers.
import { useEffect, useState } from "react";
import { brand } from "../api/origins";
import { currentLanguage, translate } from "../i18n";
import { Button, Notice } from "../kit";
import type { PeerFacts } from "./operations";

const MEMBER_SINCE = /^([0-9]{4})-([0-9]{2})$/;

/** "on Velmor since <long month> <year>" of a "YYYY-MM" month, or null when it is unknown. */
export function memberSinceText(memberSince: string | null): string | null {
  const match = memberSince === null ? null : MEMBER_SINCE.exec(memberSince);
  if (!match) return null;
  const month = new Date(Number(match[1]), Number(match[2]) - 1, 15);
  const date = new Intl.DateTimeFormat(currentLanguage(), { month: "long", year: "numeric" }).format(month);
  return translate("on {app} since {date}", { app: brand.name, date });
}

export interface RequestPanelProps {
  name: string;
  username: string;
  staff: boolean;
  anonymous: boolean;
  facts: () => Promise<PeerFacts>;
  onAccept: () => void;
  onDecline: () => void;
  onBlockOrReport: () => void;
}

export function RequestPanel({ name, username, staff, anonymous, facts, onAccept, onDecline, onBlockOrReport }: RequestPanelProps) {
  const [known, setKnown] = useState<PeerFacts | null>(null);
  useEffect(() => {
    let live = true;
    facts().then(
      (found) => live && setKnown(found),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [facts]);
  const parts = [
    username !== "" ? `@${username}` : null,
    memberSinceText(known?.memberSince ?? null),
    known?.usernameChangedRecently ? translate("changed username recently") : null,
  ].filter((part): part is string => part !== null);
  return (
    <section className="tw-chat-request" aria-label={translate("Message request")}>
      <Notice tone={staff ? "secure" : "warning"} icon={staff ? "shield" : undefined}>
        <p className="tw-chat-request-title">{translate("{name} wants to message you.", { name })}</p>
        {anonymous && <p>{translate("This is an anonymous profile: their name and username stay hidden.")}</p>}
        {parts.length > 0 && (
          <p className="tw-chat-request-facts" dir="auto">
            {parts.join(" · ")}
          </p>
        )}
      </Notice>
      <div className="tw-chat-request-actions">
        <Button variant="primary" onClick={onAccept}>
          {translate("Accept")}
        </Button>
        <Button onClick={onDecline}>{translate("Decline")}</Button>
        <Button variant="ghost" onClick={onBlockOrReport}>
          {translate("Block or report")}
        </Button>
      </div>
    </section>
  );
}
