import { memo, useRef, type KeyboardEvent, type MouseEvent, type TouchEvent } from "react";
import { BadgeRow, type Badges } from "../badges";
import { translate } from "../i18n";
import { Avatar, cx, DeliveryMark, Icon, LogoMark, UnreadCounter, type DeliveryStatus } from "../kit";
import "./chat-row.css";

export interface ChatRowProps {
  name: string;
  preview: string;
  time?: string;
  unread?: number;
  muted?: boolean;
  /** Auto-delete is on. */
  timer?: boolean;
  selected?: boolean;
  colorIndex?: number;
  photo?: string;
  saved?: boolean;
  official?: boolean;
  badges?: Badges | Record<string, unknown>;
  pinned?: boolean;
  online?: boolean;
  markedUnread?: boolean;
  /** The own last message's state. */
  status?: DeliveryStatus;
  /** The preview is something happening now (typing). */
  live?: boolean;
  onClick: () => void;
  onMenu: (x: number, y: number) => void;
}

const LONG_PRESS_MS = 500;
/** Where the keyboard opens the menu: this far from the row's left edge, at half its height. */
const KEY_MENU_OFFSET = 48;

function RowAvatar({ name, saved, official, colorIndex, photo }: Pick<ChatRowProps, "name" | "saved" | "official" | "colorIndex" | "photo">) {
  if (saved) {
    return (
      <span className="tw-avatar tw-avatar-saved" aria-hidden="true">
        <Icon name="bookmark" size={20} />
      </span>
    );
  }
  if (official) {
    return (
      <span className="tw-avatar tw-avatar-owl" aria-hidden="true">
        <LogoMark size={30} decorative />
      </span>
    );
  }
  return <Avatar name={name} colorIndex={colorIndex} photo={photo} />;
}

/** One chat of the list: avatar, name with its marks, time, preview and the unread state. */
function ChatRowView(props: ChatRowProps) {
  const { name, preview, time, unread, muted, timer, selected, badges, pinned, online, markedUnread, status, live } = props;
  const press = useRef<{ timer: ReturnType<typeof setTimeout> | null; fired: boolean }>({ timer: null, fired: false });

  const endPress = () => {
    if (press.current.timer !== null) clearTimeout(press.current.timer);
    press.current.timer = null;
  };
  const onTouchStart = (event: TouchEvent<HTMLButtonElement>) => {
    const touch = event.touches[0];
    if (!touch) return;
    const { clientX, clientY } = touch;
    press.current.fired = false;
    endPress();
    press.current.timer = setTimeout(() => {
      press.current.timer = null;
      press.current.fired = true;
      if (typeof navigator.vibrate === "function") navigator.vibrate(10);
      props.onMenu(clientX, clientY);
    }, LONG_PRESS_MS);
  };
  const onClick = () => {
    if (press.current.fired) {
      press.current.fired = false;
      return;
    }
    props.onClick();
  };
  const onContextMenu = (event: MouseEvent<HTMLButtonElement>) => {
    event.preventDefault();
    props.onMenu(event.clientX, event.clientY);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key !== "ContextMenu" && !(event.key === "F10" && event.shiftKey)) return;
    event.preventDefault();
    const box = event.currentTarget.getBoundingClientRect();
    props.onMenu(box.left + KEY_MENU_OFFSET, box.top + box.height / 2);
  };

  return (
    <button
      type="button"
      className={cx("tw-chat-row", markedUnread && "tw-chat-row-unread")}
      aria-current={selected ? "true" : undefined}
      onClick={onClick}
      onContextMenu={onContextMenu}
      onKeyDown={onKeyDown}
      onTouchStart={onTouchStart}
      onTouchMove={endPress}
      onTouchEnd={endPress}
      onTouchCancel={endPress}
    >
      <span className="tw-chat-row-avatar">
        <RowAvatar {...props} />
        {online && <span className="tw-chat-row-online" role="img" aria-label={translate("online")} />}
      </span>
      <span className="tw-chat-row-body">
        <span className="tw-chat-row-line">
          <span className="tw-chat-row-name">
            <bdi>{name}</bdi>
          </span>
          {props.official && <Icon className="tw-chat-row-official" name="check" size={14} strokeWidth={2.2} label={translate("Official")} />}
          <BadgeRow badges={badges} size={14} />
          {muted && <Icon className="tw-chat-row-mark" name="muted" size={14} label={translate("Muted")} />}
          <span className="tw-chat-row-end">
            {status && <DeliveryMark status={status} size={14} />}
            {time && <span className="tw-chat-row-time">{time}</span>}
          </span>
        </span>
        <span className="tw-chat-row-line">
          <span className={cx("tw-chat-row-preview", live && "tw-chat-row-live")} dir="auto">
            {preview}
          </span>
          {timer && <Icon className="tw-chat-row-mark" name="timer" size={14} label={translate("Auto-delete on")} />}
          <span className="tw-chat-row-end">
            {unread ? (
              <UnreadCounter value={unread} muted={muted} />
            ) : markedUnread ? (
              <span className="tw-chat-row-dot" role="img" aria-label={translate("Marked as unread")} />
            ) : pinned ? (
              <Icon className="tw-chat-row-mark" name="pin" size={14} label={translate("Pinned")} />
            ) : null}
          </span>
        </span>
      </span>
    </button>
  );
}

/** Drawn again only when a field changed, so scrolling the list draws only the rows it brings in. */
export const ChatRow = memo(ChatRowView);
