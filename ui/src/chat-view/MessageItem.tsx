// One message of the thread: its bubble with the forward line, quote, text and media, its
// reactions, and the ways to open its menu.
import { memo, type KeyboardEvent, type MouseEvent } from "react";
import { formatMessageTime } from "../dates";
import { translate } from "../i18n";
import { cx, MessageBox } from "../kit";
import type { EmojiRef, MessageEntry } from "../message";
import { RichText } from "../text";
import { useAttachmentSlots } from "./attachment-slots";
import { FileCard } from "./FileCard";
import { useLongPress } from "./long-press";
import { ownStatus, quoteLine, selectedPart, shownReactions } from "./message-facts";
import { formatBytes } from "../files/format-bytes";
import type { ThreadRow } from "./thread-rows";

/** What every message of one thread shares. */
export interface MessageContext {
  myId: string;
  peerRead: number;
  peerDelivered: number;
  /** An incoming request: raw texts, held photos and no menu. */
  raw: boolean;
  peerIsStaff: boolean;
  senderName: (userId: string) => string;
  quoted: (messageId: string) => MessageEntry | undefined;
  onQuote: (messageId: string) => void;
  onLink: (href: string) => void;
  onEmoji?: (ref: EmojiRef, from: string) => void;
  onReact: (entry: MessageEntry, emoji: string, ref?: EmojiRef) => void;
  onMenu: (entry: MessageEntry, x: number, y: number, part: string) => void;
}

type MessageRow = Extract<ThreadRow, { kind: "message" }>;

function Quote({ entry, context }: { entry: MessageEntry; context: MessageContext }) {
  const reply = entry.reply!;
  const line = quoteLine(reply, context.quoted(reply.id), translate("File"));
  if (!line.found) return <div className="tw-chat-quote tw-chat-quote-missing">{translate("Original message not available")}</div>;
  return (
    <button type="button" className="tw-chat-quote" onClick={() => context.onQuote(reply.id)}>
      <span className="tw-chat-quote-name">{context.senderName(reply.from)}</span>
      <span className="tw-chat-quote-text" dir="auto">
        {line.text}
      </span>
    </button>
  );
}

function Content({ entry, context }: { entry: MessageEntry; context: MessageContext }) {
  const slots = useAttachmentSlots();
  if (entry.unsupported) return <em className="tw-chat-unknown">{translate("This message needs a newer version of the app.")}</em>;
  const files = entry.files ?? [];
  const media =
    files.length === 0 ? null : slots.media ? (
      slots.media(entry, context.raw)
    ) : (
      <div className="tw-chat-files">
        {files.map((file) => (
          <FileCard
            key={file.fileId}
            direction={entry.from === context.myId ? "out" : "in"}
            name={file.name}
            size={formatBytes(file.size)}
            type={file.name.includes(".") ? file.name.slice(file.name.lastIndexOf(".") + 1) : file.kind.split("/")[1] ?? ""}
            onDownload={() => slots.download?.(entry, file)}
          />
        ))}
      </div>
    );
  return (
    <>
      {entry.fwd && (
        <div className="tw-chat-forwarded">{entry.fwdName ? translate("Forwarded from {name}", { name: entry.fwdName }) : translate("Forwarded")}</div>
      )}
      {entry.reply && <Quote entry={entry} context={context} />}
      {media}
      {entry.text !== "" &&
        (context.raw ? (
          <span className="tw-chat-raw" dir="auto">
            {entry.text}
          </span>
        ) : (
          <RichText
            text={entry.text}
            onLink={context.onLink}
            emoji={entry.emoji}
            fromStaff={entry.from === context.myId || context.peerIsStaff}
            onEmoji={context.onEmoji && ((ref) => context.onEmoji!(ref, entry.from))}
          />
        ))}
    </>
  );
}

function Reactions({ entry, context }: { entry: MessageEntry; context: MessageContext }) {
  const shown = shownReactions(entry, context.myId);
  if (shown.length === 0) return null;
  return (
    <div className="tw-chat-reactions">
      {shown.map(({ emoji, count, mine, ref }) => (
        <button
          key={emoji}
          type="button"
          className={cx("tw-chat-reaction", mine && "tw-chat-reaction-mine")}
          aria-pressed={mine}
          aria-label={`${emoji} ${count}`}
          onClick={() => context.onReact(entry, emoji, ref)}
        >
          <span aria-hidden="true">{emoji}</span>
          <span aria-hidden="true">{count}</span>
        </button>
      ))}
    </div>
  );
}

/** A folded entry is a fresh copy each time: it is the same message when its fields are. */
function sameEntry(a: MessageEntry, b: MessageEntry): boolean {
  const keys = Object.keys(a) as Array<keyof MessageEntry>;
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) =>
    key === "reactions" || key === "reactionRefs" ? JSON.stringify(a[key]) === JSON.stringify(b[key]) : a[key] === b[key],
  );
}

/** Draws again when the row, the shared context or, for a reply, possibly the quoted message changed. */
function sameMessage(before: { row: MessageRow; context: MessageContext }, after: { row: MessageRow; context: MessageContext }): boolean {
  const [a, b] = [before.row, after.row];
  return (
    before.context === after.context &&
    a.grouped === b.grouped &&
    a.tail === b.tail &&
    a.firstUnread === b.firstUnread &&
    b.entry.reply === undefined &&
    sameEntry(a.entry, b.entry)
  );
}

export const MessageItem = memo(function MessageItem({ row, context }: { row: MessageRow; context: MessageContext }) {
  const { entry } = row;
  const own = entry.from === context.myId;
  const menu = !context.raw && !entry.pending;
  const press = useLongPress((x, y) => menu && context.onMenu(entry, x, y, ""));
  const onContextMenu = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target instanceof Element && event.target.closest("a")) return;
    event.preventDefault();
    if (menu) context.onMenu(entry, event.clientX, event.clientY, selectedPart(window.getSelection(), event.currentTarget));
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget || !menu) return;
    if (event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey)) {
      event.preventDefault();
      const box = event.currentTarget.getBoundingClientRect();
      context.onMenu(entry, box.left + 24, box.bottom - 8, "");
    }
  };
  const time = formatMessageTime(entry.at);
  const withBubble = entry.text !== "" || entry.reply !== undefined || !entry.files?.length || entry.unsupported === true;
  return (
    <>
      {row.firstUnread && (
        <div id="unread-line" className="tw-chat-unread-line" role="separator">
          {translate("Unread messages")}
        </div>
      )}
      <div
        id={`m-${entry.messageId}`}
        role="article"
        aria-label={translate("Message")}
        tabIndex={0}
        className={cx("tw-chat-message", row.grouped && "tw-chat-message-grouped", row.tail && "tw-chat-message-tail")}
        onContextMenu={onContextMenu}
        onKeyDown={onKeyDown}
        {...press}
      >
        <MessageBox
          direction={own ? "out" : "in"}
          time={entry.edited !== undefined ? translate("edited {time}", { time }) : time}
          status={own ? ownStatus(entry, context.peerRead, context.peerDelivered) : undefined}
          media={!withBubble}
        >
          <Content entry={entry} context={context} />
        </MessageBox>
        <Reactions entry={entry} context={context} />
      </div>
    </>
  );
}, sameMessage);
