import { useCallback, useEffect, useState } from "react";
import { failureText } from "../account-security/failure-text";
import { getTotp, type TotpState } from "../account-security/totp";
import { hasHistoryKey } from "../history-key/vault-key";
import { translate } from "../i18n";
import { fetchMe, type Account } from "../session/account";
import type { AccountForm, AccountFormControl } from "./account-form";
import {
  DeleteSection,
  EmailSection,
  HistorySection,
  InactivitySection,
  PasswordSection,
  RecoveryKeySection,
  UsernameSection,
} from "./account-sections";
import { TotpSection } from "./TotpSection";
import { ErrorLine } from "./ErrorLine";

export interface AccountPaneProps {
  /** The account is gone and this device cleared. */
  onDeleted(): void;
  onRenamed(username: string): void;
}

interface Records {
  account: Account;
  totp: TotpState;
}

/** The settings section "account": user name, password, authenticator, recovery key, e-mail, inactivity and deletion. */
export function AccountPane({ onDeleted, onRenamed }: AccountPaneProps) {
  const [records, setRecords] = useState<Records | null>(null);
  const [holdsKey, setHoldsKey] = useState(true);
  const [form, setForm] = useState<AccountForm | null>(null);
  const [success, setSuccess] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  const read = useCallback(async () => {
    try {
      const [account, totp] = await Promise.all([fetchMe(), getTotp()]);
      setRecords({ account, totp });
    } catch (failure) {
      setError(failureText(failure));
    }
  }, []);

  useEffect(() => {
    void read();
    hasHistoryKey().then(setHoldsKey, () => setHoldsKey(false));
  }, [read]);

  const control: AccountFormControl = {
    form,
    toggle: (next) => setForm((open) => (open === next ? null : next)),
    close: () => setForm(null),
    succeed: (text) => {
      setForm(null);
      setSuccess(text);
      setError(null);
      void read();
    },
    fail: (failure) => setError(failureText(failure)),
  };

  if (!records) return <p className="tw-settings-muted" role={error ? "alert" : undefined}>{error ?? translate("Loading…")}</p>;
  const { account, totp } = records;
  const hasPassword = account.hasPassword === true;

  return (
    <div className="tw-settings-pane-body tw-account">
      {success && (
        <p className="tw-settings-line" role="status">
          {success}
        </p>
      )}
      <UsernameSection account={account} control={control} onRenamed={onRenamed} />
      <PasswordSection account={account} control={control} />
      <TotpSection totp={totp} hasPassword={hasPassword} control={control} />
      {(account.hasRecoveryKey === true || !hasPassword) && <RecoveryKeySection control={control} hasHistoryKey={holdsKey} />}
      {!holdsKey && <HistorySection account={account} control={control} />}
      <EmailSection account={account} control={control} />
      <InactivitySection account={account} control={control} onChanged={() => void read()} />
      <DeleteSection account={account} control={control} onDeleted={onDeleted} />
      {form === null && <ErrorLine text={error} />}
    </div>
  );
}
