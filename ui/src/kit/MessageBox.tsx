import type { ReactNode } from "react";
import { cx } from "./cx";
import { DeliveryMark } from "./DeliveryMark";
import type { DeliveryStatus } from "./delivery-status";

export interface MessageBoxProps {
  direction: "in" | "out";
  time: string;
  /** An own message's state, shown after the time. */
  status?: DeliveryStatus;
  /** The bubble holds a photo or other media. */
  media?: boolean;
  id?: string;
  children?: ReactNode;
}

/** The bubble of one message, with its time (and an own message's state) on the meta line. */
export function MessageBox({ direction, time, status, media, id, children }: MessageBoxProps) {
  return (
    <div className={cx("tw-msg", `tw-msg-${direction}`, media && "tw-msg-media")} id={id}>
      <div className="tw-msg-bubble">
        {children}
        <span className="tw-msg-meta">
          <span className="tw-msg-time">{time}</span>
          {direction === "out" && status && <DeliveryMark status={status} size={14} />}
        </span>
      </div>
    </div>
  );
}
