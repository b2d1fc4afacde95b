import { textTable } from "../i18n";
import type { IconName } from "./icons";

export type DeliveryStatus = "sending" | "sent" | "delivered" | "read";

/** The mark of an own message's state: its icon and its label. */
export const DELIVERY_STATUS = textTable({
  sending: { icon: "clock", label: "Sending" },
  sent: { icon: "check", label: "Sent" },
  delivered: { icon: "checks", label: "Delivered" },
  read: { icon: "checks", label: "Read" },
}) satisfies Record<DeliveryStatus, { icon: IconName; label: string }>;
