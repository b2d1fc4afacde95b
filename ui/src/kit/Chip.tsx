import type { ButtonHTMLAttributes, ReactNode } from "react";

export interface ChipProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type"> {
  selected?: boolean;
  count?: number;
  children?: ReactNode;
}

export function Chip({ selected = false, count, children, className, ...rest }: ChipProps) {
  return (
    <button {...rest} type="button" className={className ? `tw-chip ${className}` : "tw-chip"} aria-pressed={selected}>
      {children}
      {count ? ` · ${count}` : null}
    </button>
  );
}
