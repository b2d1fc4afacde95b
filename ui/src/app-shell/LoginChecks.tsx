// The session poll of the signed-in page: other logins to answer, login approvals, and the reload of an
// unconfirmed session once another device confirms it.
import { useEffect, useRef, useState } from "react";
import type { LoginApproval } from "../account-security/approvals";
import { LoginApprovalCard } from "../account-security/LoginApprovalCard";
import type { AccountSession } from "../account-security/sessions";
import { NewLoginPrompt } from "../history-key/NewLoginPrompt";
import { translate } from "../i18n";
import type { ShellEngine } from "./shell-engine";

export const SESSIONS_POLL = 15_000;
export const SESSIONS_POLL_UNCONFIRMED = 5000;
/** After each "tw-check-logins" the sessions are read again this long after it. */
export const CHECK_LOGINS_AFTER = [0, 2500, 6000] as const;
export const CHECK_LOGINS_EVENT = "tw-check-logins";

const currentConfirmed = (sessions: readonly AccountSession[]) => sessions.some((session) => session.current && session.confirmed === true);

export interface LoginChecksProps {
  engine: ShellEngine;
  userId: string;
  confirmed: boolean;
  sessions: AccountSession[];
  /** Reloads the page; the unconfirmed session's way on once it is confirmed. */
  reload?: () => void;
}

export function LoginChecks({ engine, userId, confirmed, sessions: first, reload = () => window.location.reload() }: LoginChecksProps) {
  const [sessions, setSessions] = useState(first);
  const [approvals, setApprovals] = useState<LoginApproval[]>([]);
  const [dismissed, setDismissed] = useState<ReadonlySet<string>>(new Set());
  const reloaded = useRef(false);
  const reloadRef = useRef(reload);
  reloadRef.current = reload;

  useEffect(() => {
    let live = true;
    const check = async () => {
      const [listed, asks] = await Promise.all([engine.listSessions(), confirmed ? engine.listApprovals() : Promise.resolve([])]);
      if (!live) return;
      if (!confirmed && currentConfirmed(listed) && !reloaded.current) {
        reloaded.current = true;
        reloadRef.current();
        return;
      }
      setSessions(listed);
      setApprovals(asks);
    };
    const run = () => void check().catch(() => undefined);
    run();
    const poll = setInterval(run, confirmed ? SESSIONS_POLL : SESSIONS_POLL_UNCONFIRMED);
    const soon: ReturnType<typeof setTimeout>[] = [];
    const onCheck = () => {
      for (const delay of CHECK_LOGINS_AFTER) soon.push(setTimeout(run, delay));
    };
    window.addEventListener(CHECK_LOGINS_EVENT, onCheck);
    return () => {
      live = false;
      clearInterval(poll);
      for (const timer of soon) clearTimeout(timer);
      window.removeEventListener(CHECK_LOGINS_EVENT, onCheck);
    };
  }, [engine, confirmed]);

  if (!confirmed) return null;
  const approval = approvals.find((ask) => !dismissed.has(ask.id));
  return (
    <>
      {approval && (
        <div className="tw-floating-dialog" role="dialog" aria-label={translate("Login request")}>
          <LoginApprovalCard
            key={approval.id}
            ask={{ id: approval.id, device: approval.deviceName, platform: approval.platform }}
            onClose={() => setDismissed((before) => new Set(before).add(approval.id))}
          />
        </div>
      )}
      <div className="tw-floating-dialog" role="dialog" aria-label={translate("New login")}>
        <NewLoginPrompt sessions={sessions} userId={userId} />
      </div>
    </>
  );
}
