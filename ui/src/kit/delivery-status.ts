import { textTable } from "../i18n";
import type { IconName } from "./icons";

export type DeliveryStatus = "sending" | "sent" | "delivered" | "read";

const LABELS = textTable({ sending: "Sending", sent: "Sent", delivered: "Delivered", read: "Read" });

/** The mark of an own message's state: its icon and its label. */
export const DELIVERY_STATUS = {
  sending: { icon: "clock", label: LABELS.sending },
  sent: { icon: "check", label: LABELS.sent },
  delivered: { icon: "checks", label: LABELS.delivered },
  read: { icon: "checks", label: LABELS.read },
} as const satisfies Record<DeliveryStatus, { icon: IconName; label: string }>;
