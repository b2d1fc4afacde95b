// The chat list's rows, drawn only where they can be seen.
import { useVirtualizer } from "@tanstack/react-virtual";
import "./chat-list.css";
import { useRef } from "react";
import { ChatRow, type ChatRowProps } from "../chat-row";

export const ROW_HEIGHT = 72;
const OVERSCAN = 8;
/** The size assumed before the list is measured (and where nothing measures, as in tests). */
const FIRST_RECT = { width: 360, height: 720 };

export interface ListRow extends ChatRowProps {
  key: string;
}

export function VirtualChatList({ rows, label }: { rows: readonly ListRow[]; label: string }) {
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_HEIGHT,
    getItemKey: (index) => rows[index]!.key,
    overscan: OVERSCAN,
    initialRect: FIRST_RECT,
  });
  return (
    <div ref={scroller} className="tw-chat-list" role="list" aria-label={label}>
      <div className="tw-chat-list-space" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((item) => {
          const { key, ...row } = rows[item.index]!;
          return (
            <div
              key={key}
              role="listitem"
              className="tw-chat-list-item"
              style={{ transform: `translateY(${item.start}px)`, height: ROW_HEIGHT }}
            >
              <ChatRow {...row} />
            </div>
          );
        })}
      </div>
    </div>
  );
}
