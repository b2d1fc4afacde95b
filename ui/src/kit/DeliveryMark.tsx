import { translate } from "../i18n";
import { cx } from "./cx";
import { DELIVERY_STATUS, type DeliveryStatus } from "./delivery-status";
import { Icon } from "./Icon";

export function DeliveryMark({ status, size = 15 }: { status: DeliveryStatus; size?: number }) {
  const { icon, label } = DELIVERY_STATUS[status];
  return <Icon className={cx("tw-delivery", `tw-delivery-${status}`)} name={icon} size={size} strokeWidth={2} label={translate(label)} />;
}
