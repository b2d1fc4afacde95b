import { useEffect, useRef, useState, type FormEvent } from "react";
import { ApiError } from "../api/api-error";
import { translate } from "../i18n";
import { Button, Icon, TextField } from "../kit";
import { answerApproval, denyApproval } from "./approvals";
import "./account-security.css";

export const APPROVED_CLOSE_DELAY = 2500;
export const WRONG_NUMBER_CLOSE_DELAY = 4500;

export interface LoginApprovalAsk {
  id: string;
  device: string;
  platform: string;
}

export interface LoginApprovalCardProps {
  ask: LoginApprovalAsk;
  onClose: () => void;
}

/** The 2-digit number of the entry, or null when it is anything else. */
export function approvalNumber(entry: string): number | null {
  const trimmed = entry.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const number = Number(trimmed);
  return number >= 10 && number <= 99 ? number : null;
}

/** Asks whether to let a new device log in, by typing the number that device shows. */
export function LoginApprovalCard({ ask, onClose }: LoginApprovalCardProps) {
  const [entry, setEntry] = useState("");
  const [busy, setBusy] = useState(false);
  const [ended, setEnded] = useState(false);
  const [approved, setApproved] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const closeTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useEffect(() => () => clearTimeout(closeTimer.current), []);
  const closeAfter = (delay: number) => {
    closeTimer.current = setTimeout(() => closeRef.current(), delay);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || ended) return;
    const number = approvalNumber(entry);
    if (number === null) {
      setMessage(translate("Type the 2-digit number shown on that device."));
      return;
    }
    setBusy(true);
    try {
      await answerApproval(ask.id, number);
      setEnded(true);
      setApproved(true);
      closeAfter(APPROVED_CLOSE_DELAY);
    } catch (error) {
      const code = error instanceof ApiError ? error.code : undefined;
      if (code === "approval_gone") {
        onClose();
        return;
      }
      if (code === "wrong_number") {
        setEnded(true);
        setMessage(translate("That number doesn’t match, so the login was stopped."));
        closeAfter(WRONG_NUMBER_CLOSE_DELAY);
      } else {
        setMessage(translate("Could not answer. Try again."));
      }
    } finally {
      setBusy(false);
    }
  };

  const refuse = async () => {
    setBusy(true);
    try {
      await denyApproval(ask.id);
    } catch {
      // the card closes either way
    }
    onClose();
  };

  const locked = busy || ended;
  return (
    <section className="tw-card tw-approval-card" role="group" aria-label={translate("Login request")}>
      <div className="tw-approval-head">
        <Icon name="devices" size={22} />
        <h2 className="tw-card-title">{translate("Log in on another device?")}</h2>
      </div>
      <p>
        <span className="tw-approval-device">{ask.device || translate("Unknown device")}</span>
        {ask.platform && <span className="tw-approval-platform"> · {ask.platform}</span>}
      </p>
      {approved ? (
        <p role="status">{translate("Done. That device is logging in.")}</p>
      ) : (
        <form className="tw-approval-form" onSubmit={submit}>
          <p className="tw-card-text">
            {translate("Type the number shown on that device. Only if it’s in front of you: never type a number someone gave you.")}
          </p>
          <TextField
            label={translate("Number")}
            inputMode="numeric"
            pattern="[0-9]*"
            maxLength={2}
            autoComplete="off"
            autoFocus
            mono
            disabled={locked}
            value={entry}
            error={message}
            onChange={(event) => setEntry(event.target.value.replace(/\D/g, ""))}
          />
          <div className="tw-account-actions">
            <Button variant="danger" disabled={locked} onClick={refuse}>
              {translate("No")}
            </Button>
            <Button type="submit" variant="primary" disabled={locked}>
              {translate("Log in")}
            </Button>
          </div>
        </form>
      )}
    </section>
  );
}
