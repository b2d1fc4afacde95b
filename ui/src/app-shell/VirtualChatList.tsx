// The chat list's rows, drawn only where they can be seen.
import { useVirtualizer } from "@tanstack/react-virtual";
import "./chat-list.css";
import { memo, useRef } from "react";
import { ChatRow, type ChatRowProps } from "../chat-row";
import { PeerRow } from "./PeerRow";

export const ROW_HEIGHT = 72;
/** Rows drawn beyond each edge of the visible part. */
const OVERSCAN = 3;
/** The size assumed before the list is measured (and where nothing measures, as in tests). */
const FIRST_RECT = { width: 360, height: 720 };

export interface ListRow extends ChatRowProps {
  /** The peer whose profile names and pictures the row, once read. */
  profileOf?: string;
  /** The row's name given the profile's name ("" while unknown). */
  nameOf?: (profileName: string) => string;
}

/** One row of the list, made only when it is drawn. */
export interface ListEntry {
  key: string;
  row: () => ListRow;
}

/** Drawn again only when a field of its row changed (rows of unchanged chats are the same objects). */
const Row = memo(function Row({ profileOf, nameOf, ...row }: ListRow) {
  if (profileOf === undefined) return <ChatRow {...row} />;
  return <PeerRow {...row} userId={profileOf} nameOf={nameOf ?? (() => row.name)} />;
});

/** `short`: the list takes only its rows' height, so what follows it stands right below them. */
export function VirtualChatList({ rows, label, short = false }: { rows: readonly ListEntry[]; label: string; short?: boolean }) {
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
    <div ref={scroller} className={short ? "tw-chat-list tw-chat-list-short" : "tw-chat-list"} role="list" aria-label={label}>
      <div className="tw-chat-list-space" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((item) => {
          const { key, row } = rows[item.index]!;
          return (
            <div
              key={key}
              role="listitem"
              className="tw-chat-list-item"
              style={{ transform: `translateY(${item.start}px)`, height: ROW_HEIGHT }}
            >
              <Row {...row()} />
            </div>
          );
        })}
      </div>
    </div>
  );
}
