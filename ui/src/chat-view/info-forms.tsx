// The chat info's two forms: custom auto-delete hours, and the report of a user.
import { useState, type FormEvent } from "react";
import { translate } from "../i18n";
import { Button, Switch, TextField } from "../kit";
import { customHoursPrefill, customHoursSeconds, MAX_CUSTOM_HOURS } from "./auto-delete";
import { MAX_REPORT_MESSAGE_CHARS, REPORT_REASONS, type ReportReason } from "./report-reasons";

export interface CustomHoursFormProps {
  /** The chat's current seconds, for the first value. */
  seconds: number;
  onSet: (seconds: number) => void;
}

export function CustomHoursForm({ seconds, onSet }: CustomHoursFormProps) {
  const [hours, setHours] = useState(() => customHoursPrefill(seconds));
  const [error, setError] = useState<string | null>(null);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const chosen = customHoursSeconds(hours);
    if (chosen === null) {
      setError(translate("Choose 1 to 8760 hours (one year)."));
      return;
    }
    setError(null);
    onSet(chosen);
  };
  return (
    <form className="tw-info-form tw-info-hours" onSubmit={submit} noValidate>
      <TextField
        label={translate("Hours (1 to 8760)")}
        inputMode="numeric"
        value={hours}
        max={MAX_CUSTOM_HOURS}
        onChange={(event) => setHours(event.target.value)}
        error={error ?? undefined}
      />
      <Button type="submit" variant="primary" size="sm">
        {translate("Set")}
      </Button>
    </form>
  );
}

export interface ReportFormProps {
  name: string;
  onSend: (reason: ReportReason, block: boolean, message: string) => void;
}

export function ReportForm({ name, onSend }: ReportFormProps) {
  const [reason, setReason] = useState<ReportReason | null>(null);
  const [message, setMessage] = useState("");
  const [block, setBlock] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (reason === null) {
      setError(translate("Choose a reason."));
      return;
    }
    setError(null);
    onSend(reason, block, message);
  };
  return (
    <form className="tw-info-form tw-info-report" onSubmit={submit} noValidate>
      <fieldset className="tw-info-reasons">
        <legend>{translate("Why are you reporting {name}?", { name })}</legend>
        {REPORT_REASONS.map((option) => (
          <label key={option.value} className="tw-info-reason">
            <input
              type="radio"
              name="report-reason"
              value={option.value}
              checked={reason === option.value}
              onChange={() => {
                setReason(option.value);
                setError(null);
              }}
            />
            <span>{translate(option.label)}</span>
          </label>
        ))}
      </fieldset>
      {error && (
        <p className="tw-info-error" role="alert">
          {error}
        </p>
      )}
      <TextField
        label={translate("Message (optional)")}
        multiline
        placeholder={translate("What happened?")}
        maxLength={MAX_REPORT_MESSAGE_CHARS}
        value={message}
        onChange={(event) => setMessage(event.target.value)}
      />
      <div className="tw-info-switch">
        <span aria-hidden="true">{translate("Also block")}</span>
        <Switch checked={block} label={translate("Also block")} onChange={setBlock} />
      </div>
      <Button type="submit" variant="danger" size="sm">
        {translate("Send report")}
      </Button>
    </form>
  );
}
