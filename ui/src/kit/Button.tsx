import type { ButtonHTMLAttributes, ReactNode } from "react";
import { cx } from "./cx";
import { Icon } from "./Icon";
import type { IconName } from "./icons";

export interface ButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type"> {
  variant?: "primary" | "secondary" | "ghost" | "danger";
  size?: "sm" | "md" | "lg";
  icon?: IconName;
  /** Accessible name of an icon button (an icon and no children). */
  label?: string;
  block?: boolean;
  type?: "button" | "submit" | "reset";
  children?: ReactNode;
}

export function Button({
  variant = "secondary",
  size = "md",
  icon,
  label,
  block,
  type = "button",
  children,
  className,
  ...rest
}: ButtonProps) {
  const iconOnly = icon !== undefined && (children === undefined || children === null || children === false);
  return (
    <button
      {...rest}
      type={type}
      className={cx(
        "tw-btn",
        `tw-btn-${variant}`,
        size !== "md" && `tw-btn-${size}`,
        block && "tw-btn-block",
        iconOnly && "tw-btn-icon",
        className,
      )}
      aria-label={iconOnly ? label : rest["aria-label"]}
    >
      {icon && <Icon name={icon} size={size === "sm" ? 16 : 18} />}
      {children}
    </button>
  );
}
