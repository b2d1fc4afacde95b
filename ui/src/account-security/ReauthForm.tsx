import { useState, type FormEvent, type ReactNode } from "react";
import { translate } from "../i18n";
import { Button, PasswordField, TextField } from "../kit";
import { failureText } from "./failure-text";
import { reauthEmailFinish, reauthEmailStart, reauthWithPassword } from "./reauth";
import { SpamHint } from "./SpamHint";
import "./account-security.css";

export interface ReauthFormProps {
  /** The button text of the final step. */
  action: string;
  danger?: boolean;
  hasPassword: boolean;
  /** Given the re-authentication token; what it throws is shown like the form's own failures. */
  onSubmit: (reauthToken: string) => unknown;
  onCancel: () => void;
  /** Fields shown above the re-authentication field. */
  children?: ReactNode;
}

type Step = { kind: "password" } | { kind: "email" } | { kind: "code"; flowId: string };

/** Proves it is the account's owner, by password or by a code mailed to the account's address. */
export function ReauthForm({ action, danger = false, hasPassword, onSubmit, onCancel, children }: ReauthFormProps) {
  const [step, setStep] = useState<Step>(hasPassword ? { kind: "password" } : { kind: "email" });
  const [password, setPassword] = useState("");
  const [email, setEmail] = useState("");
  const [code, setCode] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    setBusy(true);
    setError(null);
    try {
      if (step.kind === "email") setStep({ kind: "code", flowId: await reauthEmailStart(email) });
      else await onSubmit(step.kind === "password" ? await reauthWithPassword(password) : await reauthEmailFinish(step.flowId, code));
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };

  const final = step.kind !== "email";
  return (
    <form className="tw-reauth" onSubmit={submit}>
      {children}
      {step.kind === "password" && (
        <PasswordField
          label={translate("Your password")}
          autoComplete="current-password"
          required
          autoFocus
          value={password}
          onChange={(event) => setPassword(event.target.value)}
        />
      )}
      {step.kind === "email" && (
        <TextField
          label={translate("Your account’s email")}
          type="email"
          autoComplete="email"
          required
          autoFocus
          hint={translate("We’ll send a code to confirm it’s you.")}
          value={email}
          onChange={(event) => setEmail(event.target.value)}
        />
      )}
      {step.kind === "code" && (
        <>
          <TextField
            label={translate("Code from the email")}
            inputMode="numeric"
            autoComplete="one-time-code"
            required
            mono
            autoFocus
            value={code}
            onChange={(event) => setCode(event.target.value)}
          />
          <SpamHint />
        </>
      )}
      {error !== null && (
        <p className="tw-account-error" role="alert">
          {error}
        </p>
      )}
      <div className="tw-account-actions">
        <Button onClick={onCancel}>{translate("Cancel")}</Button>
        <Button type="submit" variant={danger && final ? "danger" : "primary"} disabled={busy}>
          {busy ? translate("Checking…") : final ? action : translate("Send code")}
        </Button>
      </div>
    </form>
  );
}
