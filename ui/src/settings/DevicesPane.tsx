import { useCallback, useEffect, useState, type FormEvent } from "react";
import { failureText } from "../account-security/failure-text";
import { QrApproveCard } from "../account-security/QrApproveCard";
import {
  deleteSession,
  listSessionEvents,
  listSessions,
  setSessionTtl,
  terminateOtherSessions,
  type AccountSession,
  type SessionEvent,
  type SessionTtlDays,
} from "../account-security/sessions";
import { formatDate, formatDateTime } from "../dates";
import { textTable, translate } from "../i18n";
import { Button, Icon, TextField } from "../kit";
import { parseQrLink, type QrCodeValue } from "../signin/qr-link";
import { activityText, noticeOf } from "./session-texts";
import { SettingSelect } from "./SettingSelect";
import { useFormRun } from "./useFormRun";
import { ErrorLine } from "./ErrorLine";

export const DEVICES_REFRESH_INTERVAL = 10_000;
export const MAX_NOTICES_SHOWN = 20;

const TTL_OPTIONS: readonly SessionTtlDays[] = [7, 30, 90, 180, 365];
const TTL_LABELS = textTable({ 7: "1 week", 30: "1 month", 90: "3 months", 180: "6 months", 365: "1 year" });

export interface DevicesPaneProps {
  /** The account's unused-session limit in days. */
  ttlDays: number;
  /** This session has been confirmed. */
  confirmed: boolean;
  userId: string;
}

interface Lists {
  sessions: AccountSession[];
  events: SessionEvent[];
}

const joined = (...parts: string[]) => parts.filter((part) => part !== "").join(" · ");
const isTtl = (days: number): days is SessionTtlDays => TTL_OPTIONS.some((option) => option === days);

/** The settings section "devices": the logged-in devices, log-outs, QR approval, notices and the unused-session limit. */
export function DevicesPane({ ttlDays, confirmed, userId }: DevicesPaneProps) {
  const [lists, setLists] = useState<Lists | null>(null);
  const { busy, error, setError, run: runStep } = useFormRun();
  const [success, setSuccess] = useState<string | null>(null);
  const [pasted, setPasted] = useState("");
  const [qrCode, setQrCode] = useState<QrCodeValue | null>(null);
  const [ttl, setTtl] = useState<SessionTtlDays>(isTtl(ttlDays) ? ttlDays : 90);

  useEffect(() => {
    if (isTtl(ttlDays)) setTtl(ttlDays);
  }, [ttlDays]);

  const read = useCallback(async () => {
    const sessions = await listSessions();
    const events = await listSessionEvents();
    setLists({ sessions, events });
  }, []);

  useEffect(() => {
    read().catch((failure: unknown) => setError(failureText(failure)));
    const timer = setInterval(() => void read().catch(() => undefined), DEVICES_REFRESH_INTERVAL);
    return () => clearInterval(timer);
  }, [read, setError]);

  /** Each action reads the lists again. */
  const run = (action: () => Promise<unknown>) =>
    runStep(async () => {
      await action();
      await read();
    });

  const changeTtl = (days: SessionTtlDays) => {
    setTtl(days);
    void run(() => setSessionTtl(days));
  };

  const submitCode = (event: FormEvent) => {
    event.preventDefault();
    const code = parseQrLink(pasted);
    if (!code) return setError(translate("That is not a login code."));
    setPasted("");
    setError(null);
    setSuccess(null);
    setQrCode(code);
  };

  const qrDone = (approved: boolean, errorText?: string) => {
    setQrCode(null);
    if (errorText) setError(errorText);
    else if (approved) setSuccess(translate("Done. The new device is logging in."));
  };

  const current = lists?.sessions.find((session) => session.current);
  const others = lists?.sessions.filter((session) => session.confirmed && !session.current) ?? [];

  return (
    <div className="tw-settings-pane-body">
      {success && (
        <p className="tw-settings-line" role="status">
          {success}
        </p>
      )}
      {!lists && !error && <p className="tw-settings-muted">{translate("Loading…")}</p>}
      {current && (
        <section className="tw-settings-section" aria-label={translate("This device")}>
          <div className="tw-settings-card tw-device">
            <div className="tw-device-head">
              <span className="tw-device-name">{current.deviceName}</span>
              <span className="tw-settings-chip">
                <Icon name="check" size={13} />
                {translate("This device")}
              </span>
            </div>
            <span className="tw-settings-muted">{joined(current.platform, current.appVersion)}</span>
          </div>
        </section>
      )}
      {others.length > 0 && (
        <section className="tw-settings-section" aria-label={translate("Other devices")}>
          <h3 className="tw-settings-heading">{translate("Other devices")}</h3>
          {others.map((session) => (
            <div key={session.id} className="tw-settings-card tw-device">
              <div className="tw-device-head">
                <span className="tw-device-name">{session.deviceName}</span>
                <span className="tw-settings-muted">{activityText(session.lastActive)}</span>
              </div>
              <span className="tw-settings-muted">
                {joined(session.platform, session.appVersion, translate("added {date}", { date: formatDate(Date.parse(session.createdAt)) }))}
              </span>
              {confirmed && (
                <div className="tw-settings-actions">
                  <Button size="sm" disabled={busy} onClick={() => void run(() => deleteSession(session.id))}>
                    {translate("Log out this device")}
                  </Button>
                </div>
              )}
            </div>
          ))}
          {confirmed && (
            <div className="tw-settings-actions">
              <Button variant="danger" disabled={busy} onClick={() => void run(terminateOtherSessions)}>
                {translate("Log out all other devices")}
              </Button>
            </div>
          )}
        </section>
      )}
      {confirmed && (
        <section className="tw-settings-section" aria-label={translate("Approve a QR login")}>
          <h3 className="tw-settings-heading">{translate("Approve a QR login")}</h3>
          {qrCode ? (
            <QrApproveCard code={qrCode} userId={userId} onDone={qrDone} />
          ) : (
            <form className="tw-settings-form" onSubmit={submitCode}>
              <TextField
                label={translate("Approve a QR login: paste the code from the new device")}
                mono
                autoComplete="off"
                value={pasted}
                onChange={(event) => setPasted(event.target.value)}
              />
              <div className="tw-settings-actions">
                <Button type="submit" variant="primary">
                  {translate("Continue")}
                </Button>
              </div>
            </form>
          )}
        </section>
      )}
      {lists && (
        <section className="tw-settings-section" aria-label={translate("Security notices")}>
          <h3 className="tw-settings-heading">{translate("Security notices (last 30 days)")}</h3>
          {lists.events.length === 0 ? (
            <p className="tw-settings-muted">{translate("Nothing to report.")}</p>
          ) : (
            <ul className="tw-settings-people">
              {lists.events.slice(0, MAX_NOTICES_SHOWN).map((event) => {
                const notice = noticeOf(event.kind);
                return (
                  <li key={event.id} className="tw-settings-row tw-security-notice" data-danger={notice.danger || undefined}>
                    <span>{notice.text}</span>
                    <span className="tw-settings-muted">{formatDateTime(Date.parse(event.createdAt))}</span>
                  </li>
                );
              })}
            </ul>
          )}
        </section>
      )}
      <section className="tw-settings-section" aria-label={translate("Unused sessions")}>
        <h3 className="tw-settings-heading">{translate("Unused sessions")}</h3>
        <SettingSelect
          label={translate("Log out devices unused for")}
          value={ttl}
          options={TTL_OPTIONS}
          optionLabel={(days) => translate(TTL_LABELS[days])}
          onChange={changeTtl}
        />
      </section>
      <ErrorLine text={error} />
    </div>
  );
}
