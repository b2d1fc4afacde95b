import type { ReactNode } from "react";
import { cx } from "./cx";
import { Icon } from "./Icon";
import type { IconName } from "./icons";

export interface NoticeProps {
  tone?: "secure" | "warning";
  icon?: IconName;
  children?: ReactNode;
}

export function Notice({ tone = "secure", icon, children }: NoticeProps) {
  return (
    <div className={cx("tw-notice", tone === "warning" && "tw-notice-warning")} role="note">
      <Icon name={icon ?? (tone === "warning" ? "warning" : "lock")} size={14} strokeWidth={2} />
      <div className="tw-notice-text">{children}</div>
    </div>
  );
}
