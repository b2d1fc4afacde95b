import { useEffect, useState, type FormEvent } from "react";
import { translate } from "../i18n";
import { Button, Icon, PasswordField } from "../kit";
import { signOut as signOutAccount } from "../session/account";
import { TooSoon, Wiped, WrongPasscode } from "./errors";
import "./passcode.css";
import { vault as pageVault, type Vault } from "./vault";

export interface PasscodeLockScreenProps {
  /** Called once the vault is unlocked. */
  onUnlocked: () => void;
  vault?: Vault;
  signOut?: () => Promise<void>;
  /** Where the page goes after a sign-out: replaced with "/". */
  leave?: () => void;
}

const leaveToStart = () => window.location.replace("/");

function failureText(error: unknown): string {
  if (error instanceof WrongPasscode) return translate("The passcode is not correct.");
  if (error instanceof TooSoon) return translate("Try again in {n} s.", { n: error.waitSeconds });
  return translate("Something went wrong. Try again.");
}

/** The passcode screen that stands in for the app while the vault is locked. */
export function PasscodeLockScreen({
  onUnlocked,
  vault = pageVault,
  signOut = signOutAccount,
  leave = leaveToStart,
}: PasscodeLockScreenProps) {
  const [passcode, setPasscode] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [wait, setWait] = useState(() => vault.waitSeconds());

  useEffect(() => {
    setWait(vault.waitSeconds());
    const timer = setInterval(() => setWait(vault.waitSeconds()), 1000);
    return () => clearInterval(timer);
  }, [vault]);

  const signOutAndLeave = () => {
    setBusy(true);
    signOut()
      .catch(() => undefined)
      .finally(leave);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || wait > 0) return;
    setBusy(true);
    setError(null);
    try {
      await vault.unlock(passcode);
    } catch (failure) {
      if (failure instanceof Wiped) {
        signOutAndLeave();
        return;
      }
      setPasscode("");
      setError(failureText(failure));
      setWait(vault.waitSeconds());
      setBusy(false);
      return;
    }
    onUnlocked();
  };

  const countdown = wait > 0 ? translate("Try again in {n} s.", { n: wait }) : null;
  const line = [error, countdown].filter(Boolean).join(" ");
  return (
    <main className="tw-page tw-page-center">
      <section className="tw-card tw-passcode-lock">
        <span className="tw-passcode-lock-icon">
          <Icon name="lock" size={28} />
        </span>
        <h1 className="tw-card-title">{translate("Locked")}</h1>
        <p className="tw-card-text">{translate("Enter your passcode.")}</p>
        <form className="tw-passcode-form" onSubmit={submit}>
          <PasswordField
            label={translate("Passcode")}
            autoComplete="off"
            autoFocus
            value={passcode}
            onChange={(event) => setPasscode(event.target.value)}
          />
          {line && (
            <p className="tw-passcode-error" role="alert">
              {line}
            </p>
          )}
          <Button variant="primary" type="submit" block disabled={busy || wait > 0}>
            {busy ? translate("Unlocking…") : translate("Unlock")}
          </Button>
        </form>
        <Button variant="ghost" block onClick={signOutAndLeave}>
          {translate("Forgot passcode? Log out")}
        </Button>
      </section>
    </main>
  );
}
