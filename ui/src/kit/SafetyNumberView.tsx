import { translate } from "../i18n";
import { cx } from "./cx";
import { Icon } from "./Icon";

export interface SafetyNumberViewProps {
  /** The digit groups, or one text of groups separated by white space. */
  groups: readonly string[] | string;
  verified?: boolean;
}

export function SafetyNumberView({ groups, verified = false }: SafetyNumberViewProps) {
  const list = typeof groups === "string" ? groups.split(/\s+/).filter(Boolean) : groups;
  return (
    <div className="tw-safety" role="group" aria-label={translate("Safety number")}>
      {list.map((group, index) => (
        <span key={index} className="tw-safety-group">
          {group}
        </span>
      ))}
      <div className={cx("tw-safety-state", verified ? "tw-safety-state-ok" : "tw-safety-state-no")}>
        <Icon name={verified ? "shieldCheck" : "warning"} size={14} strokeWidth={2} />
        <span>{verified ? translate("Verified automatically") : translate("Not verified yet")}</span>
      </div>
    </div>
  );
}
