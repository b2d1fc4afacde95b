import { translate } from "../i18n";
import { cx } from "./cx";

export interface UnreadCounterProps {
  value?: number;
  muted?: boolean;
}

export function UnreadCounter({ value, muted }: UnreadCounterProps) {
  if (!value) return null;
  return (
    <span className={cx("tw-counter", muted && "tw-counter-muted")} role="img" aria-label={translate("{n} unread", { n: value })}>
      {value > 99 ? "99+" : value}
    </span>
  );
}
