import type { InputHTMLAttributes, ReactNode } from "react";
import { cx } from "./cx";
import { useElementId } from "./useElementId";

type FieldElement = HTMLInputElement & HTMLTextAreaElement;

export interface TextFieldProps extends Omit<InputHTMLAttributes<FieldElement>, "prefix"> {
  label?: ReactNode;
  hint?: ReactNode;
  error?: ReactNode;
  prefix?: ReactNode;
  trailing?: ReactNode;
  mono?: boolean;
  multiline?: boolean;
}

export function TextField({ label, hint, error, prefix, trailing, mono, multiline, id, className, ...input }: TextFieldProps) {
  const ownId = useElementId("tw-tf-");
  const inputId = id ?? ownId;
  const hintId = `${inputId}-hint`;
  const note = error || hint;
  const fieldProps = {
    ...input,
    id: inputId,
    "aria-describedby": note ? hintId : undefined,
    "aria-invalid": error ? true : undefined,
  };
  return (
    <div className={cx("tw-tf", className)}>
      {label !== undefined && (
        <label className="tw-tf-label" htmlFor={inputId}>
          {label}
        </label>
      )}
      <div className={cx("tw-field", "tw-tf-box", multiline && "tw-tf-multi", error && "tw-tf-error", mono && "tw-tf-mono")}>
        {prefix !== undefined && <span className="tw-tf-prefix">{prefix}</span>}
        {multiline ? <textarea rows={3} {...fieldProps} /> : <input {...fieldProps} />}
        {trailing}
      </div>
      {error ? (
        <p className="tw-tf-hint tw-tf-hint-error" id={hintId}>
          {error}
        </p>
      ) : hint ? (
        <p className="tw-tf-hint" id={hintId}>
          {hint}
        </p>
      ) : null}
    </div>
  );
}
