import { useEffect, useState } from "react";
import { cx } from "./cx";

export interface CodeInputProps {
  label?: string;
  name?: string;
  length?: number;
  onComplete?: (code: string) => void;
  autoFocus?: boolean;
  invalid?: boolean;
  /** Each change of this value empties the field. */
  resetKey?: number;
}

/**
 * A one-time code field: one real input drawn as a row of boxes. Of what is typed or pasted, at
 * most `length` characters are taken and only their digits kept; onComplete runs once each time
 * the digits reach `length`. The owner empties it by changing `resetKey`.
 */
export function CodeInput({ label, name, length = 6, onComplete, autoFocus, invalid, resetKey }: CodeInputProps) {
  const [code, setCode] = useState("");
  useEffect(() => setCode(""), [resetKey]);
  const [focused, setFocused] = useState(false);
  const active = Math.min(code.length, length - 1);
  return (
    <div className={cx("tw-code", invalid && "tw-code-invalid")}>
      <input
        className="tw-code-input"
        inputMode="numeric"
        autoComplete="one-time-code"
        pattern={`\\d{${length}}`}
        maxLength={length}
        required
        name={name}
        aria-label={label}
        aria-invalid={invalid || undefined}
        autoFocus={autoFocus}
        value={code}
        onFocus={() => setFocused(true)}
        onBlur={() => setFocused(false)}
        onChange={(event) => {
          const digits = event.target.value.slice(0, length).replace(/\D/g, "");
          if (digits === code) return;
          setCode(digits);
          if (digits.length === length) onComplete?.(digits);
        }}
      />
      <div className="tw-code-boxes" aria-hidden="true">
        {Array.from({ length }, (_, index) => (
          <span
            key={index}
            className={cx("tw-code-box", index < code.length && "tw-code-filled", focused && index === active && "tw-code-active")}
          >
            {code.charAt(index)}
          </span>
        ))}
      </div>
    </div>
  );
}
