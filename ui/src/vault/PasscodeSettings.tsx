import { useState, type FormEvent } from "react";
import { translate } from "../i18n";
import { Button, PasswordField, SelectField, Switch } from "../kit";
import { useElementId } from "../kit/useElementId";
import "./passcode.css";
import { AUTO_LOCK_OPTIONS, passcodeAcceptable } from "./passcode";
import { vault as pageVault, type Vault } from "./vault";

export interface PasscodeSettingsProps {
  vault?: Vault;
}

interface Shown {
  hasPasscode: boolean;
  autoLock: number;
  wipeAfterFailures: boolean;
}

const shownOf = (vault: Vault): Shown => ({
  hasPasscode: vault.hasPasscode,
  autoLock: vault.autoLock,
  wipeAfterFailures: vault.wipeAfterFailures,
});

/** The settings section of the passcode lock: set, change or turn off the passcode, and its options. */
export function PasscodeSettings({ vault = pageVault }: PasscodeSettingsProps) {
  const [shown, setShown] = useState(() => shownOf(vault));
  const [formOpen, setFormOpen] = useState(false);
  const [first, setFirst] = useState("");
  const [second, setSecond] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const autoLockId = useElementId("tw-auto-lock-");

  /** Runs a vault change and then shows what the vault holds, whether it worked or not. */
  const change = async (action: () => Promise<void>): Promise<boolean> => {
    setBusy(true);
    try {
      await action();
      return true;
    } catch {
      return false;
    } finally {
      setShown(shownOf(vault));
      setBusy(false);
    }
  };

  const closeForm = () => {
    setFormOpen(false);
    setFirst("");
    setSecond("");
    setError(null);
  };

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    if (!passcodeAcceptable(first)) {
      setError(translate("Use at least 4 digits, or 6 or more characters."));
      return;
    }
    if (first !== second) {
      setError(translate("The two passcodes don’t match."));
      return;
    }
    setError(null);
    if (await change(() => vault.setPasscode(first))) closeForm();
  };

  return (
    <section className="tw-passcode-settings">
      <div className="tw-passcode-row">
        <span className="tw-passcode-row-label">{translate("Passcode lock")}</span>
        <span className="tw-passcode-row-value">{shown.hasPasscode ? translate("On") : translate("Off")}</span>
      </div>
      {formOpen ? (
        <form className="tw-passcode-form" onSubmit={save}>
          <PasswordField
            label={translate("New passcode")}
            autoComplete="off"
            value={first}
            onChange={(event) => setFirst(event.target.value)}
          />
          <PasswordField
            label={translate("Type it again")}
            autoComplete="off"
            value={second}
            onChange={(event) => setSecond(event.target.value)}
          />
          {error && (
            <p className="tw-passcode-error" role="alert">
              {error}
            </p>
          )}
          <div className="tw-passcode-actions">
            <Button variant="primary" type="submit" disabled={busy}>
              {busy ? translate("Saving…") : translate("Save passcode")}
            </Button>
            <Button variant="ghost" onClick={closeForm}>
              {translate("Cancel")}
            </Button>
          </div>
        </form>
      ) : (
        <>
          <div className="tw-passcode-actions">
            <Button onClick={() => setFormOpen(true)} disabled={busy}>
              {shown.hasPasscode ? translate("Change passcode") : translate("Set a passcode")}
            </Button>
            {shown.hasPasscode && (
              <>
                <Button onClick={() => change(() => vault.removePasscode())} disabled={busy}>
                  {translate("Turn off")}
                </Button>
                <Button variant="ghost" icon="lock" onClick={() => change(() => vault.lock())} disabled={busy}>
                  {translate("Lock now")}
                </Button>
              </>
            )}
          </div>
          {shown.hasPasscode && (
            <>
              <div className="tw-passcode-row">
                <label className="tw-passcode-row-label" htmlFor={autoLockId}>
                  {translate("Auto-lock")}
                </label>
                <SelectField
                  id={autoLockId}
                  value={shown.autoLock}
                  onChange={(event) => change(() => vault.setOptions({ autoLock: Number(event.target.value) }))}
                >
                  {AUTO_LOCK_OPTIONS.map((option) => (
                    <option key={option.value} value={option.value}>
                      {translate(option.label)}
                    </option>
                  ))}
                </SelectField>
              </div>
              <div className="tw-passcode-row">
                <span className="tw-passcode-row-label">{translate("Erase this device after 10 wrong passcodes")}</span>
                <Switch
                  label={translate("Erase this device after 10 wrong passcodes")}
                  checked={shown.wipeAfterFailures}
                  onChange={(on) => change(() => vault.setOptions({ wipeAfterFailures: on }))}
                />
              </div>
            </>
          )}
        </>
      )}
    </section>
  );
}
