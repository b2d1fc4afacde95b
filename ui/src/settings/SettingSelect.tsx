import { SelectField } from "../kit";
import { useElementId } from "../kit/useElementId";
// The rows of the settings sections are styled beside the notifications pane, which came first.
import "../notifications/notifications.css";
import "./settings.css";

export interface SettingSelectProps<T extends string | number> {
  label: string;
  value: T;
  options: readonly T[];
  optionLabel: (value: T) => string;
  onChange: (value: T) => void;
  disabled?: boolean;
}

/** A labelled select of a settings row; numeric options come back as numbers. */
export function SettingSelect<T extends string | number>({ label, value, options, optionLabel, onChange, disabled }: SettingSelectProps<T>) {
  const id = useElementId("tw-setting-");
  return (
    <div className="tw-settings-row">
      <label htmlFor={id}>{label}</label>
      <SelectField
        id={id}
        value={String(value)}
        disabled={disabled}
        onChange={(event) => {
          const chosen = options.find((option) => String(option) === event.target.value);
          if (chosen !== undefined) onChange(chosen);
        }}
      >
        {options.map((option) => (
          <option key={String(option)} value={String(option)}>
            {optionLabel(option)}
          </option>
        ))}
      </SelectField>
    </div>
  );
}
