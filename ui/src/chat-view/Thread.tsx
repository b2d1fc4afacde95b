// The message thread, drawn only where it can be seen: the unread line, the at-bottom rule, the
// jump button and scrolling to messages by their index.
import { useVirtualizer } from "@tanstack/react-virtual";
import { useCallback, useImperativeHandle, useLayoutEffect, useRef, useState, type ReactNode, type Ref } from "react";
import { formatDayLabel } from "../dates";
import { translate } from "../i18n";
import { cx, DateSeparator, Icon } from "../kit";
import { MessageItem, type MessageContext } from "./MessageItem";
import type { ThreadRow } from "./thread-rows";

/** Less than this much below the visible part counts as the bottom. */
export const AT_BOTTOM_PX = 120;
const ESTIMATED_ROW = 64;
const OVERSCAN = 10;
const FIRST_RECT = { width: 640, height: 720 };

export interface ThreadHandle {
  /** Brings the message to the centre, drawn or not; false when it is not in the thread. */
  showMessage(messageId: string): boolean;
}

export interface ThreadProps {
  rows: readonly ThreadRow[];
  context: MessageContext;
  now: number;
  /** Drawn after the last message (the typing dots). */
  footer: ReactNode;
  blurred: boolean;
  newestIsOwn: boolean;
  handle?: Ref<ThreadHandle>;
}

export const jumpLabel = (count: number) =>
  count > 0 ? translate("{n} new messages, go to the latest", { n: count }) : translate("Go to the latest message");

export function Thread({ rows, context, now, footer, blurred, newestIsOwn, handle }: ThreadProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ESTIMATED_ROW,
    getItemKey: (index) => rows[index]!.key,
    overscan: OVERSCAN,
    initialRect: FIRST_RECT,
  });
  const [atBottom, setAtBottom] = useState(true);
  const bottom = useRef(true);
  const [newCount, setNewCount] = useState(0);
  const shown = useRef({ messages: 0, typing: false, first: true });

  const toEnd = useCallback(
    (smooth = false) => {
      const element = scroller.current;
      if (rows.length > 0) virtualizer.scrollToIndex(rows.length - 1, { align: "end" });
      requestAnimationFrame(() => element?.scrollTo({ top: element.scrollHeight, behavior: smooth ? "smooth" : "auto" }));
    },
    [rows.length, virtualizer],
  );

  useImperativeHandle(handle, () => ({
    showMessage(messageId) {
      const index = rows.findIndex((row) => row.kind === "message" && row.entry.messageId === messageId);
      if (index < 0) return false;
      virtualizer.scrollToIndex(index, { align: "center" });
      return true;
    },
  }));

  const messages = rows.reduce((count, row) => count + (row.kind === "message" ? 1 : 0), 0);
  const typing = footer !== null && footer !== undefined && footer !== false;
  useLayoutEffect(() => {
    const before = shown.current;
    if (before.messages === messages && before.typing === typing) return;
    shown.current = { messages, typing, first: before.first && messages === 0 };
    if (messages === 0) return;
    const unread = rows.findIndex((row) => row.kind === "message" && row.firstUnread);
    if (before.first && unread >= 0) {
      bottom.current = false;
      virtualizer.scrollToIndex(unread, { align: "center" });
    }
    else if (bottom.current || newestIsOwn || before.first) toEnd();
    else if (messages > before.messages && !newestIsOwn) setNewCount((count) => count + 1);
  }, [messages, typing, rows, newestIsOwn, toEnd, virtualizer]);

  // A thread at the bottom stays there while what is drawn grows (measured rows, new messages).
  const total = virtualizer.getTotalSize();
  useLayoutEffect(() => {
    const element = scroller.current;
    if (element && bottom.current && messages > 0) element.scrollTop = element.scrollHeight;
  }, [total, messages]);

  const onScroll = () => {
    const element = scroller.current;
    if (!element) return;
    const near = element.scrollHeight - element.scrollTop - element.clientHeight < AT_BOTTOM_PX;
    bottom.current = near;
    setAtBottom(near);
    if (near) setNewCount(0);
  };

  return (
    <div className="tw-chat-thread-frame">
      <div ref={scroller} className={cx("tw-chat-thread", blurred && "tw-chat-thread-blurred")} onScroll={onScroll}>
        <div className="tw-chat-thread-space" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => {
            const row = rows[item.index]!;
            return (
              <div
                key={item.key}
                data-index={item.index}
                ref={virtualizer.measureElement}
                className="tw-chat-thread-row"
                style={{ transform: `translateY(${item.start}px)` }}
              >
                {row.kind === "day" ? <DateSeparator>{formatDayLabel(row.at, now)}</DateSeparator> : <MessageItem row={row} context={context} />}
              </div>
            );
          })}
        </div>
        {footer}
      </div>
      {!atBottom && (
        <button
          type="button"
          className="tw-chat-jump"
          aria-label={jumpLabel(newCount)}
          onClick={() => {
            setNewCount(0);
            toEnd(true);
          }}
        >
          <Icon name="chevron" size={18} />
          {newCount > 0 && <span className="tw-chat-jump-count">{newCount > 99 ? "99+" : newCount}</span>}
        </button>
      )}
    </div>
  );
}
