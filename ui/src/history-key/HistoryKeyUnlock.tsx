import { useEffect, useRef, useState, type FormEvent } from "react";
import { ApiError } from "../api/api-error";
import { brand } from "../api/origins";
import { translate } from "../i18n";
import { Button, PasswordField, TextField } from "../kit";
import { STOP_POLLING, usePoll } from "../timing/usePoll";
import { cancelKeyRequest, HANDOFF_REQUEST_POLL, pollKeyRequest, startKeyRequest, type KeyRequest } from "./key-request";
import { unlockWithPassword, unlockWithRecoveryKey, WrongPasswordLeft } from "./unlock";

export interface HistoryKeyUnlockProps {
  userId: string;
  hasPassword: boolean;
  onDone: (unlocked: boolean) => void;
  laterLabel?: string;
}

const CONNECTION_TEXT = () => translate("Something went wrong. Check your connection and try again.");

function passwordErrorText(error: unknown): string {
  if (error instanceof WrongPasswordLeft) {
    if (error.left > 1) return translate("Wrong password. {n} tries left.", { n: error.left });
    if (error.left === 1) return translate("Wrong password. 1 try left.");
    return translate("Wrong password. Try again in 15 minutes.");
  }
  if (error instanceof ApiError && error.status === 429) {
    return translate("Too many tries. Try again in {n} min.", { n: Math.max(1, Math.ceil((error.retryAfter ?? 900) / 60)) });
  }
  return CONNECTION_TEXT();
}

/** Opens the history key on this device: by password, by the hand-off from another device, or by the recovery key. */
export function HistoryKeyUnlock({ userId, hasPassword, onDone, laterLabel }: HistoryKeyUnlockProps) {
  const [request, setRequest] = useState<KeyRequest | null>(null);
  const [requestFailed, setRequestFailed] = useState(false);
  const [code, setCode] = useState<string | null>(null);
  const [confirmed, setConfirmed] = useState(false);
  const [password, setPassword] = useState("");
  const [passwordBusy, setPasswordBusy] = useState(false);
  const [passwordError, setPasswordError] = useState<string | null>(null);
  const [recoveryKey, setRecoveryKey] = useState("");
  const [recoveryBusy, setRecoveryBusy] = useState(false);
  const [recoveryError, setRecoveryError] = useState<string | null>(null);
  // Set once the panel has ended its key request itself: by success or by "Later".
  const settled = useRef(false);

  useEffect(() => {
    let live = true;
    const started = startKeyRequest();
    started.then(
      (made) => live && setRequest(made),
      () => live && setRequestFailed(true),
    );
    return () => {
      live = false;
      if (!settled.current) started.then(cancelKeyRequest, () => undefined);
    };
  }, []);

  const finish = (unlocked: boolean) => {
    settled.current = true;
    onDone(unlocked);
  };

  usePoll(request !== null && !settled.current, HANDOFF_REQUEST_POLL, async () => {
    if (!request || settled.current) return STOP_POLLING;
    const stored = await pollKeyRequest(request, userId);
    setCode(request.code ?? null);
    if (!stored) return undefined;
    finish(true);
    return STOP_POLLING;
  });

  const submitPassword = async (event: FormEvent) => {
    event.preventDefault();
    setPasswordBusy(true);
    setPasswordError(null);
    try {
      await unlockWithPassword(password);
      finish(true);
    } catch (error) {
      setPassword("");
      setPasswordError(passwordErrorText(error));
    } finally {
      setPasswordBusy(false);
    }
  };

  const submitRecoveryKey = async (event: FormEvent) => {
    event.preventDefault();
    setRecoveryBusy(true);
    setRecoveryError(null);
    try {
      if (await unlockWithRecoveryKey(recoveryKey)) finish(true);
      else setRecoveryError(translate("That recovery key doesn’t match. Check it and try again."));
    } catch {
      setRecoveryError(CONNECTION_TEXT());
    } finally {
      setRecoveryBusy(false);
    }
  };

  const later = async () => {
    settled.current = true;
    await cancelKeyRequest();
    onDone(false);
  };

  return (
    <div className="tw-unlock">
      {hasPassword && (
        <>
          <form className="tw-unlock-form" onSubmit={submitPassword}>
            <PasswordField
              label={translate("Password")}
              autoComplete="current-password"
              required
              value={password}
              onChange={(event) => setPassword(event.target.value)}
              error={passwordError}
            />
            <Button variant="primary" type="submit" block disabled={passwordBusy}>
              {passwordBusy ? translate("Checking…") : translate("Open my messages")}
            </Button>
            <p className="tw-unlock-note">{translate("3 tries every 15 minutes.")}</p>
          </form>
          <p className="tw-divider">{translate("or")}</p>
        </>
      )}
      <div className="tw-unlock-handoff">
        {code === null ? (
          <>
            <p>{translate("Your old chats sync after a device where you’re logged in approves this one. Open {name} there.", { name: brand.name })}</p>
            {requestFailed ? <span aria-hidden="true">—</span> : <span className="tw-spinner" aria-hidden="true" />}
          </>
        ) : (
          <>
            <p>{translate("Does your other device show this code?")}</p>
            <p className="tw-handoff-code" aria-label={translate("Code")}>
              {code}
            </p>
            {confirmed ? (
              <p role="status">{translate("Waiting for your other device…")}</p>
            ) : (
              <Button
                variant="primary"
                block
                onClick={() => {
                  if (request) request.confirmed = true;
                  setConfirmed(true);
                }}
              >
                {translate("Yes, same code")}
              </Button>
            )}
          </>
        )}
      </div>
      <p className="tw-divider">{translate("or")}</p>
      <form className="tw-unlock-form" onSubmit={submitRecoveryKey}>
        <TextField
          label={translate("Recovery key")}
          mono
          autoCapitalize="characters"
          autoComplete="off"
          autoCorrect="off"
          spellCheck={false}
          placeholder="XXXX-XXXX-XXXX-XXXX-…"
          required
          value={recoveryKey}
          onChange={(event) => setRecoveryKey(event.target.value.toUpperCase())}
          error={recoveryError}
        />
        <Button variant="primary" type="submit" block disabled={recoveryBusy}>
          {recoveryBusy ? translate("Checking…") : translate("Use recovery key")}
        </Button>
      </form>
      <Button variant="ghost" block onClick={later}>
        {laterLabel ?? translate("Later")}
      </Button>
    </div>
  );
}
