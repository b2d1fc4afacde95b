// The account's session list, read every 15 s (5 s while this session is unconfirmed) while the page is visible.
import { useEffect, useState } from "react";
import { listSessions, type AccountSession } from "../account-security/sessions";
import { usePoll } from "../timing/usePoll";

export const SESSIONS_POLL = 15_000;
export const SESSIONS_POLL_UNCONFIRMED = 5000;

const pageVisible = () => document.visibilityState === "visible";

export function useSessionList(first: AccountSession[]): AccountSession[] {
  const [sessions, setSessions] = useState(first);
  const [visible, setVisible] = useState(pageVisible);
  useEffect(() => {
    const onVisibility = () => setVisible(pageVisible());
    document.addEventListener("visibilitychange", onVisibility);
    return () => document.removeEventListener("visibilitychange", onVisibility);
  }, []);
  const confirmed = sessions.some((session) => session.current && session.confirmed);
  usePoll(visible, confirmed ? SESSIONS_POLL : SESSIONS_POLL_UNCONFIRMED, async () => setSessions(await listSessions()));
  return sessions;
}
