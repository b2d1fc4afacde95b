import { useState, type FormEvent, type ReactNode } from "react";
import { ReauthForm } from "../account-security/ReauthForm";
import { keyInGroups } from "../account-security/key-groups";
import { disableTotp, enableTotp, renewBackupCodes, startTotpSetup, type TotpSetup, type TotpState } from "../account-security/totp";
import { translate } from "../i18n";
import { Button, QrCode, TextField } from "../kit";
import type { AccountFormControl } from "./account-form";
import { useFormRun } from "./useFormRun";
import { ErrorLine } from "./ErrorLine";

export interface TotpSectionProps {
  totp: TotpState;
  hasPassword: boolean;
  control: AccountFormControl;
}

function CodeField({ label, value, onChange }: { label: string; value: string; onChange: (value: string) => void }) {
  return (
    <TextField
      label={label}
      inputMode="numeric"
      autoComplete="one-time-code"
      required
      mono
      autoFocus
      value={value}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}

/** The authenticator app: set-up with its QR code and key, new backup codes, and turning it off. */
export function TotpSection({ totp, hasPassword, control }: TotpSectionProps) {
  const [setup, setSetup] = useState<TotpSetup | null>(null);
  const [code, setCode] = useState("");
  const [backupCode, setBackupCode] = useState("");
  const [codes, setCodes] = useState<string[] | null>(null);
  const step = useFormRun();
  const { form } = control;

  const open = (next: "totp-on" | "codes" | "totp-off") => {
    setCode("");
    step.setError(null);
    control.toggle(next);
  };
  const turnOn = async () => {
    try {
      setSetup(await startTotpSetup());
      open("totp-on");
    } catch (failure) {
      control.fail(failure);
    }
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void step.run(async () => {
      if (form === "totp-on" && setup) {
        setCodes(await enableTotp(setup.flowId, code));
        control.succeed(translate("Authenticator on. Keep these backup codes somewhere safe."));
      } else if (form === "codes") {
        setCodes(await renewBackupCodes(code));
        control.succeed(translate("New backup codes. The old ones no longer work."));
      } else {
        await disableTotp(code);
        control.succeed(translate("Authenticator off."));
      }
    });
  };

  const codeForm = (button: string, danger: boolean, extra?: ReactNode) => (
    <form className="tw-settings-form" onSubmit={submit}>
      <CodeField label={translate("Code from the app")} value={code} onChange={setCode} />
      <ErrorLine text={step.error} />
      {extra}
      <div className="tw-settings-actions">
        <Button onClick={control.close}>{translate("Cancel")}</Button>
        <Button type="submit" variant={danger ? "danger" : "primary"} disabled={step.busy}>
          {button}
        </Button>
      </div>
    </form>
  );

  return (
    <section className="tw-settings-card" aria-label={translate("Authenticator")}>
      <div className="tw-settings-row">
        <span>
          {translate("Authenticator app")}
          {" · "}
          {totp.enabled ? translate("on, {n} backup codes left", { n: totp.backupCodesRemaining }) : translate("off")}
        </span>
        {totp.enabled ? (
          form === null && (
            <span className="tw-settings-actions">
              <Button size="sm" onClick={() => open("codes")}>
                {translate("New backup codes")}
              </Button>
              <Button size="sm" variant="danger" onClick={() => open("totp-off")}>
                {translate("Turn off")}
              </Button>
            </span>
          )
        ) : (
          form !== "totp-on" && (
            <Button size="sm" onClick={() => void turnOn()}>
              {translate("Turn on")}
            </Button>
          )
        )}
      </div>
      {form === "totp-on" && setup && (
        <>
          <p className="tw-settings-muted">{translate("Scan this with your authenticator app, or type the key:")}</p>
          {setup.uri !== "" && <QrCode value={setup.uri} size={180} label={translate("Authenticator QR code")} />}
          <p className="tw-settings-mono" aria-label={translate("Authenticator key")}>
            {keyInGroups(setup.secret)}
          </p>
          {codeForm(translate("Turn on"), false)}
        </>
      )}
      {form === "codes" && codeForm(translate("Make new codes"), false)}
      {form === "totp-off" &&
        codeForm(
          translate("Turn off"),
          true,
          <Button
            variant="ghost"
            size="sm"
            onClick={() => {
              step.setError(null);
              control.toggle("totp-off-backup");
            }}
          >
            {translate("Lost your phone? Use a backup code")}
          </Button>,
        )}
      {form === "totp-off-backup" && (
        <ReauthForm
          action={translate("Turn off")}
          danger
          hasPassword={hasPassword}
          onCancel={control.close}
          onSubmit={async (reauthToken) => {
            await disableTotp(backupCode, reauthToken);
            control.succeed(translate("Authenticator off."));
          }}
        >
          <TextField
            label={translate("Backup code")}
            autoComplete="one-time-code"
            required
            mono
            value={backupCode}
            onChange={(event) => setBackupCode(event.target.value)}
          />
        </ReauthForm>
      )}
      {codes && codes.length > 0 && (
        <ul className="tw-settings-codes" aria-label={translate("Backup codes")}>
          {codes.map((entry) => (
            <li key={entry} className="tw-settings-mono">
              {entry}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
