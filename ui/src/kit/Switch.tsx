import { useState } from "react";

export interface SwitchProps {
  checked?: boolean;
  defaultChecked?: boolean;
  label?: string;
  disabled?: boolean;
  onChange?: (checked: boolean) => void;
}

/** A switch button; Space and Enter toggle it as they click any button. */
export function Switch({ checked, defaultChecked = false, label, disabled, onChange }: SwitchProps) {
  const [own, setOwn] = useState(defaultChecked);
  const on = checked ?? own;
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      disabled={disabled}
      className="tw-switch"
      onClick={() => {
        if (onChange) onChange(!on);
        else setOwn(!on);
      }}
    >
      <span className="tw-switch-knob" />
    </button>
  );
}
