import { useEffect, useState } from "react";
import { confirmSession, denySession, listSessions, type AccountSession } from "../account-security/sessions";
import { translate } from "../i18n";
import { Button } from "../kit";
import { STOP_POLLING, usePoll } from "../timing/usePoll";
import { answerCode, answerKeyRequest, HANDOFF_REVEAL_POLL, sendHistoryKey, type KeyAnswer } from "./key-answer";

export interface NewLoginPromptProps {
  /** The account's sessions as the app shell last read them. */
  sessions: AccountSession[];
  userId: string;
}

interface Handoff {
  answer: KeyAnswer;
  code: string | null;
}

const isConfirmed = (session: AccountSession) => session.confirmed === true && session.needsAnswer !== true;
const answerKey = (session: AccountSession) => `${session.id} ${session.keyRequest ?? ""}`;
const pageVisible = () => document.visibilityState === "visible";

/** Asks about the account's other sessions that are new, need an answer or ask for the history key. */
export function NewLoginPrompt({ sessions, userId }: NewLoginPromptProps) {
  const [dismissed, setDismissed] = useState<ReadonlySet<string>>(new Set());
  const [answered] = useState(() => new Set<string>());
  const [handoff, setHandoff] = useState<Handoff | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [visible, setVisible] = useState(pageVisible);

  useEffect(() => {
    const onVisibility = () => setVisible(pageVisible());
    document.addEventListener("visibilitychange", onVisibility);
    return () => document.removeEventListener("visibilitychange", onVisibility);
  }, []);

  const dismiss = (key: string) => setDismissed((before) => new Set(before).add(key));

  const listed = sessions.filter(
    (session) =>
      !session.current &&
      (session.needsAnswer === true || !isConfirmed(session) || Boolean(session.keyRequest)) &&
      !dismissed.has(answerKey(session)),
  );

  const begin = async (session: AccountSession) => {
    answered.add(answerKey(session));
    const answer = await answerKeyRequest(session.id, session.keyRequest ?? "", session.keyCommit ?? "");
    setHandoff({ answer, code: null });
  };

  useEffect(() => {
    if (!visible || handoff) return;
    const next = listed.find(
      (session) => isConfirmed(session) && session.keyRequest && session.keyCommit && !answered.has(answerKey(session)),
    );
    if (next) begin(next).catch(() => dismiss(answerKey(next)));
  });

  const endHandoff = (answer: KeyAnswer) => {
    dismiss(`${answer.sessionId} ${answer.keyRequest}`);
    setHandoff(null);
  };

  usePoll(
    handoff !== null,
    HANDOFF_REVEAL_POLL,
    async () => {
      if (!handoff) return STOP_POLLING;
      const session = (await listSessions()).find((candidate) => candidate.id === handoff.answer.sessionId);
      if (!session || session.keyRequest !== handoff.answer.keyRequest) {
        endHandoff(handoff.answer);
        return STOP_POLLING;
      }
      if (handoff.code !== null || !session.keyReveal) return undefined;
      const code = await answerCode(handoff.answer, session.keyReveal);
      if (code === null) {
        setError(translate("Something is wrong with this request. It was not approved."));
        endHandoff(handoff.answer);
        return STOP_POLLING;
      }
      setHandoff({ ...handoff, code });
      return undefined;
    },
    handoff?.answer,
  );

  const shown = (handoff && listed.find((session) => session.id === handoff.answer.sessionId)) || listed[0];
  if (!shown) return error ? <p className="tw-prompt-error" role="alert">{error}</p> : null;

  const act = async (action: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await action();
    } catch {
      setError(translate("Could not answer. Try again."));
    } finally {
      setBusy(false);
    }
  };

  const ownHandoff = handoff?.answer.sessionId === shown.id ? handoff : null;
  const comparing = ownHandoff !== null || (isConfirmed(shown) && Boolean(shown.keyRequest));

  const sameCode = () =>
    act(async () => {
      if (!ownHandoff) return;
      if (!isConfirmed(shown)) await confirmSession(shown.id);
      await sendHistoryKey(ownHandoff.answer, userId);
      endHandoff(ownHandoff.answer);
    });

  const itsMe = () =>
    act(async () => {
      if (shown.keyRequest && shown.keyCommit) {
        await begin(shown);
        return;
      }
      if (!isConfirmed(shown)) await confirmSession(shown.id);
      dismiss(answerKey(shown));
    });

  const endSession = () =>
    act(async () => {
      await denySession(shown.id);
      dismiss(answerKey(shown));
    });

  return (
    <section className="tw-card tw-new-login" aria-label={isConfirmed(shown) ? translate("Open your messages?") : translate("New login")}>
      <h2 className="tw-card-title">{isConfirmed(shown) ? translate("Open your messages?") : translate("New login")}</h2>
      <p className="tw-new-login-device">
        <strong>{shown.deviceName || translate("Unknown device")}</strong>
        {shown.platform && <span> · {shown.platform}</span>}
      </p>
      {comparing ? (
        <>
          <p>{translate("Does your new device show this code?")}</p>
          {ownHandoff?.code ? (
            <p className="tw-handoff-code" aria-label={translate("Code")}>
              {ownHandoff.code}
            </p>
          ) : (
            <p role="status">{translate("Getting the code…")}</p>
          )}
          <div className="tw-new-login-actions">
            <Button
              disabled={busy}
              onClick={() => {
                if (ownHandoff) endHandoff(ownHandoff.answer);
                else dismiss(answerKey(shown));
              }}
            >
              {translate("No")}
            </Button>
            {ownHandoff?.code && (
              <Button variant="primary" disabled={busy} onClick={sameCode}>
                {translate("Yes, same code")}
              </Button>
            )}
          </div>
        </>
      ) : (
        <div className="tw-new-login-actions">
          <Button variant="danger" disabled={busy} onClick={endSession}>
            {translate("End session")}
          </Button>
          <Button variant="primary" disabled={busy} onClick={itsMe}>
            {shown.keyRequest ? translate("Give it my messages") : translate("It’s me")}
          </Button>
        </div>
      )}
      {error && (
        <p className="tw-prompt-error" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
