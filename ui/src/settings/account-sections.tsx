// The sections of the account pane other than the authenticator, each over the pane's one open form.
import { useState, type FormEvent } from "react";
import { changeUsername, setInactivityMonths, type InactivityMonths } from "../account-security/account";
import { changePassword, deleteAccount, MIN_PASSWORD_CHARS, startEmailChange, verifyEmailChange } from "../account-security/credentials";
import { ReauthForm } from "../account-security/ReauthForm";
import { SpamHint } from "../account-security/SpamHint";
import { webBase } from "../bridge/shell-bridge";
import { HistoryKeyUnlock } from "../history-key/HistoryKeyUnlock";
import { RecoveryKeyView } from "../history-key/RecoveryKeyView";
import { replaceRecoveryKey } from "../history-key/unlock";
import { textTable, translate } from "../i18n";
import { Button, ConfirmDialog, PasswordField, TextField } from "../kit";
import type { Account } from "../session/account";
import type { AccountFormControl } from "./account-form";
import { SettingSelect } from "./SettingSelect";
import { useFormRun } from "./useFormRun";
import { Handle } from "./Handle";
import { ErrorLine } from "./ErrorLine";

interface SectionProps {
  account: Account;
  control: AccountFormControl;
}

export function UsernameSection({ account, control, onRenamed }: SectionProps & { onRenamed(username: string): void }) {
  const [name, setName] = useState("");
  const step = useFormRun();
  const link = `${webBase()}/@${account.username}`;
  const save = (event: FormEvent) => {
    event.preventDefault();
    void step.run(async () => {
      const renamed = await changeUsername(name);
      onRenamed(renamed.username);
      control.succeed(translate("Username changed."));
    });
  };
  const copy = () =>
    navigator.clipboard.writeText(link).then(
      () => control.succeed(translate("Link copied.")),
      () => undefined,
    );
  return (
    <section className="tw-settings-card" aria-label={translate("Username")}>
      <div className="tw-settings-row">
        <span className="tw-account-value"><Handle username={account.username} /></span>
        <Button
          size="sm"
          onClick={() => {
            setName("");
            step.setError(null);
            control.toggle("username");
          }}
        >
          {translate("Change")}
        </Button>
      </div>
      {control.form === "username" && (
        <form className="tw-settings-form" onSubmit={save}>
          <TextField
            label={translate("New username")}
            prefix="@"
            required
            minLength={3}
            maxLength={32}
            autoFocus
            value={name}
            onChange={(event) => setName(event.target.value)}
          />
          <ErrorLine text={step.error} />
          <div className="tw-settings-actions">
            <Button onClick={control.close}>{translate("Cancel")}</Button>
            <Button type="submit" variant="primary" disabled={step.busy}>
              {translate("Save")}
            </Button>
          </div>
        </form>
      )}
      {account.profileLink === true && (
        <div className="tw-settings-row">
          <span className="tw-settings-stack">
            <span className="tw-settings-muted">{translate("Your profile link")}</span>
            <bdi className="tw-settings-mono" dir="ltr">{link}</bdi>
          </span>
          <Button size="sm" icon="copy" onClick={() => void copy()}>
            {translate("Copy link")}
          </Button>
        </div>
      )}
    </section>
  );
}

export function PasswordSection({ account, control }: SectionProps) {
  const [first, setFirst] = useState("");
  const [second, setSecond] = useState("");
  const hasPassword = account.hasPassword === true;
  const open = control.form === "password";
  const submit = async (reauthToken: string) => {
    if (first.length < MIN_PASSWORD_CHARS) throw new Error(translate("Use at least 12 characters."));
    if (first !== second) throw new Error(translate("The new passwords don’t match."));
    await changePassword(reauthToken, first);
    control.succeed(hasPassword ? translate("Password changed.") : translate("Password set."));
  };
  return (
    <section className="tw-settings-card" aria-label={translate("Password")}>
      <div className="tw-settings-row">
        <span>
          {translate("Password")}
          {" · "}
          {hasPassword ? translate("on") : translate("off")}
        </span>
        <Button
          size="sm"
          onClick={() => {
            setFirst("");
            setSecond("");
            control.toggle("password");
          }}
        >
          {hasPassword ? translate("Change") : translate("Set a password")}
        </Button>
      </div>
      {!hasPassword && !open && <p className="tw-settings-muted">{translate("A password opens your messages on any new device.")}</p>}
      {open && (
        <ReauthForm
          action={hasPassword ? translate("Change password") : translate("Set password")}
          hasPassword={hasPassword}
          onSubmit={submit}
          onCancel={control.close}
        >
          <PasswordField
            label={translate("New password")}
            autoComplete="new-password"
            required
            minLength={MIN_PASSWORD_CHARS}
            value={first}
            onChange={(event) => setFirst(event.target.value)}
          />
          <PasswordField
            label={translate("New password again")}
            autoComplete="new-password"
            required
            value={second}
            onChange={(event) => setSecond(event.target.value)}
          />
          <p className="tw-settings-muted">{translate("Choose it carefully: it can’t be recovered.")}</p>
        </ReauthForm>
      )}
    </section>
  );
}

export function RecoveryKeySection({ control, hasHistoryKey }: { control: AccountFormControl; hasHistoryKey: boolean }) {
  const [asking, setAsking] = useState(false);
  const [newKey, setNewKey] = useState<string | null>(null);
  const make = async () => {
    setAsking(false);
    try {
      setNewKey(await replaceRecoveryKey());
    } catch (failure) {
      control.fail(failure);
    }
  };
  return (
    <section className="tw-settings-card" aria-label={translate("Recovery key")}>
      <div className="tw-settings-row">
        <span>{translate("Recovery key")}</span>
        {newKey === null && hasHistoryKey && (
          <Button size="sm" onClick={() => setAsking(true)}>
            {translate("Make a new one")}
          </Button>
        )}
      </div>
      {newKey === null ? (
        <p className="tw-settings-muted">{translate("Opens your messages on a new device when no other device is at hand.")}</p>
      ) : (
        <RecoveryKeyView
          value={newKey}
          action={translate("Done")}
          onDone={() => {
            setNewKey(null);
            control.succeed(translate("New recovery key saved. The old one no longer works."));
          }}
        />
      )}
      <ConfirmDialog
        open={asking}
        title={translate("Make a new recovery key?")}
        confirmLabel={translate("Make new key")}
        onConfirm={() => void make()}
        onCancel={() => setAsking(false)}
      >
        {translate("The old one stops working.")}
      </ConfirmDialog>
    </section>
  );
}

export function HistorySection({ account, control }: SectionProps) {
  return (
    <section className="tw-settings-card" aria-label={translate("Messages on this device")}>
      <div className="tw-settings-row">
        <span>{translate("Older messages are locked on this device")}</span>
        {control.form !== "unlock" && (
          <Button size="sm" variant="primary" onClick={() => control.toggle("unlock")}>
            {translate("Unlock")}
          </Button>
        )}
      </div>
      {control.form === "unlock" && (
        <HistoryKeyUnlock
          userId={account.id}
          hasPassword={account.hasPassword === true}
          laterLabel={translate("Cancel")}
          onDone={(unlocked) => (unlocked ? window.location.reload() : control.close())}
        />
      )}
    </section>
  );
}

export function EmailSection({ account, control }: SectionProps) {
  const [flowId, setFlowId] = useState<string | null>(null);
  const [current, setCurrent] = useState("");
  const [next, setNext] = useState("");
  const [currentCode, setCurrentCode] = useState("");
  const [newCode, setNewCode] = useState("");
  const step = useFormRun();
  const verify = (event: FormEvent) => {
    event.preventDefault();
    if (flowId === null) return;
    void step.run(async () => {
      await verifyEmailChange(flowId, currentCode, newCode);
      control.succeed(translate("Email changed."));
    });
  };
  const codeField = (label: string, value: string, onChange: (value: string) => void) => (
    <TextField label={label} inputMode="numeric" required mono value={value} onChange={(event) => onChange(event.target.value)} />
  );
  return (
    <section className="tw-settings-card" aria-label={translate("Email")}>
      <div className="tw-settings-row">
        <span>{translate("Email")}</span>
        <Button
          size="sm"
          onClick={() => {
            setFlowId(null);
            setCurrentCode("");
            setNewCode("");
            step.setError(null);
            control.toggle("email");
          }}
        >
          {translate("Change")}
        </Button>
      </div>
      {control.form === "email" &&
        (flowId === null ? (
          <ReauthForm
            action={translate("Send codes")}
            hasPassword={account.hasPassword === true}
            onCancel={control.close}
            onSubmit={async (reauthToken) => setFlowId(await startEmailChange(reauthToken, current, next))}
          >
            <TextField label={translate("Current email")} type="email" required value={current} onChange={(event) => setCurrent(event.target.value)} />
            <TextField label={translate("New email")} type="email" required value={next} onChange={(event) => setNext(event.target.value)} />
          </ReauthForm>
        ) : (
          <form className="tw-settings-form" onSubmit={verify}>
            {codeField(translate("Code sent to the current email"), currentCode, setCurrentCode)}
            {codeField(translate("Code sent to the new email"), newCode, setNewCode)}
            <SpamHint />
            <ErrorLine text={step.error} />
            <div className="tw-settings-actions">
              <Button onClick={control.close}>{translate("Cancel")}</Button>
              <Button type="submit" variant="primary" disabled={step.busy}>
                {translate("Change email")}
              </Button>
            </div>
          </form>
        ))}
    </section>
  );
}

const MONTH_OPTIONS: readonly InactivityMonths[] = [1, 3, 6, 12];
const MONTH_LABELS = textTable({ 1: "1 month", 3: "3 months", 6: "6 months", 12: "1 year" });

export function InactivitySection({ account, control, onChanged }: SectionProps & { onChanged(): void }) {
  const change = async (months: InactivityMonths) => {
    try {
      await setInactivityMonths(months);
      onChanged();
    } catch (failure) {
      control.fail(failure);
    }
  };
  return (
    <section className="tw-settings-card" aria-label={translate("If you’re away")}>
      <SettingSelect
        label={translate("Delete my account if I’m away for")}
        value={account.inactiveDeleteMonths ?? 6}
        options={MONTH_OPTIONS}
        optionLabel={(months) => translate(MONTH_LABELS[months])}
        onChange={(months) => void change(months)}
      />
    </section>
  );
}

export function DeleteSection({ account, control, onDeleted }: SectionProps & { onDeleted(): void }) {
  const [asking, setAsking] = useState(false);
  return (
    <section className="tw-settings-card" aria-label={translate("Delete account")}>
      <div className="tw-settings-row">
        <span>{translate("Delete my account")}</span>
        {control.form !== "delete" && (
          <Button size="sm" variant="danger" onClick={() => setAsking(true)}>
            {translate("Delete")}
          </Button>
        )}
      </div>
      {control.form === "delete" && (
        <ReauthForm
          action={translate("Delete my account")}
          danger
          hasPassword={account.hasPassword === true}
          onCancel={control.close}
          onSubmit={async (reauthToken) => {
            await deleteAccount(reauthToken);
            onDeleted();
          }}
        />
      )}
      <ConfirmDialog
        open={asking}
        tone="danger"
        title={translate("Delete your account?")}
        confirmLabel={translate("Continue")}
        onConfirm={() => {
          setAsking(false);
          control.toggle("delete");
        }}
        onCancel={() => setAsking(false)}
      >
        {translate("Your account, chats and files are deleted for good.")}
      </ConfirmDialog>
    </section>
  );
}
