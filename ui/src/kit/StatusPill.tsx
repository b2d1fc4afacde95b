import type { ReactNode } from "react";
import { Icon } from "./Icon";
import type { IconName } from "./icons";

export interface StatusPillProps {
  tone?: "accent" | "danger" | "info" | "neutral" | "warning";
  icon?: IconName;
  children?: ReactNode;
}

export function StatusPill({ tone = "accent", icon, children }: StatusPillProps) {
  return (
    <span className={`tw-status tw-status-${tone}`}>
      {icon && <Icon name={icon} size={13} strokeWidth={2} />}
      {children}
    </span>
  );
}
