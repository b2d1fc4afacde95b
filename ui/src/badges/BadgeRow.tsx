import type { ReactNode } from "react";
import { brand } from "../api/origins";
import { translate } from "../i18n";
import { cx, Icon, type IconName } from "../kit";
import { emojiRenderer } from "../text";
import { badgesOf, labelTone, type BadgeLabel, type Badges } from "./badges";
import "./badges.css";

const TONE_ICONS: Record<ReturnType<typeof labelTone>, IconName> = {
  good: "check",
  info: "info",
  warning: "warning",
  danger: "warning",
};

export function LabelBadge({ label, compact = false, size = 15 }: { label: BadgeLabel; compact?: boolean; size?: number }) {
  const tone = labelTone(label);
  const title = label.description ? `${label.text} · ${label.description}` : label.text;
  return (
    <span className={cx("tw-badge", "tw-badge-label", `tw-badge-${tone}`)} title={title}>
      <Icon name={TONE_ICONS[tone]} size={size - 2} strokeWidth={2} label={compact ? label.text : undefined} />
      {!compact && <span className="tw-badge-text">{label.text}</span>}
    </span>
  );
}

export function OfficialBadge({ compact = false, size = 15 }: { compact?: boolean; size?: number }) {
  const title = translate("Official {app} account", { app: brand.name });
  return (
    <span className="tw-badge tw-badge-official" title={title}>
      <Icon name="shield" size={size - 2} strokeWidth={2} label={compact ? title : undefined} />
      {!compact && <span className="tw-badge-text">{translate("Official")}</span>}
    </span>
  );
}

export function AnonymousBadge({ label, size = 15 }: { label?: string; size?: number }) {
  return (
    <span className="tw-badge tw-badge-anonymous" title={label}>
      <Icon name="mask" size={size - 2} strokeWidth={2} />
      <span className="tw-badge-text">{translate("Anonymous")}</span>
    </span>
  );
}

export interface BadgeRowProps {
  badges: Badges | Record<string, unknown> | undefined;
  size?: number;
  /** The emoji status's scale of the size. */
  status?: number;
}

function badgeParts(badges: Badges, size: number, statusScale: number): ReactNode[] {
  const compact = size < 15;
  const label = badges.label && <LabelBadge key="label" label={badges.label} compact={compact} size={size} />;
  if (badges.anonymous) return [<AnonymousBadge key="anonymous" label={badges.anonymous} size={size} />, label];
  const status = badges.emojiStatus && emojiRenderer().status(badges.emojiStatus, Math.round(size * statusScale), badges.glow === true);
  return [
    badges.verified && <Icon key="verified" className="tw-badge-verified" name="shieldCheck" size={size} strokeWidth={2} label={translate("Verified")} />,
    badges.premium && !badges.emojiStatus && <Icon key="star" className="tw-badge-star" name="star" size={size} strokeWidth={2} label={translate("Star badge")} />,
    status && <span key="status" className="tw-badge-status">{status}</span>,
    badges.staff && <OfficialBadge key="official" compact={compact} size={size} />,
    label,
    badges.ownLabel && !badges.label && !compact && (
      <span key="own" className="tw-badge-own" title={translate("Their own label")}>
        {badges.ownLabel}
      </span>
    ),
  ];
}

/** The marks beside a name, in their fixed order. */
export function BadgeRow({ badges, size = 15, status = 1.2 }: BadgeRowProps) {
  const parts = badgeParts(badgesOf(badges), size, status).filter(Boolean);
  if (parts.length === 0) return null;
  return <span className="tw-badge-row">{parts}</span>;
}
