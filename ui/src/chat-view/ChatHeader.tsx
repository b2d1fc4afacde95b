import { BadgeRow, type Badges } from "../badges";
import { translate } from "../i18n";
import { Avatar, Button, cx, Icon } from "../kit";

export interface ChatHeaderProps {
  name: string;
  subtitle: string;
  /** The chat's safety number has been computed. */
  verified: boolean;
  badges?: Badges | Record<string, unknown>;
  /** The auto-delete timer label, or null when auto-delete is off. */
  timer: string | null;
  colorIndex?: number;
  photo?: string;
  /** The saved-messages chat: a bookmark instead of an avatar. */
  saved: boolean;
  online: boolean;
  /** Notifications of the chat are muted. */
  muted?: boolean;
  onInfo: () => void;
  onSearch: () => void;
  onBack: () => void;
}

export function ChatHeader({ name, subtitle, verified, badges, timer, colorIndex, photo, saved, online, muted, onInfo, onSearch, onBack }: ChatHeaderProps) {
  return (
    <header className="tw-chat-header">
      <Button variant="ghost" icon="back" label={translate("Back to chats")} onClick={onBack} />
      <button type="button" className="tw-chat-header-who" onClick={onInfo}>
        {saved ? (
          <span className="tw-chat-header-saved" aria-hidden="true">
            <Icon name="bookmark" size={20} />
          </span>
        ) : (
          <Avatar name={name} colorIndex={colorIndex} photo={photo} />
        )}
        <span className="tw-chat-header-text">
          <span className="tw-chat-header-name">
            <bdi>{name}</bdi>
            {badges && <BadgeRow badges={badges} />}
            {verified && (
              <span className="tw-chat-header-verified" role="img" aria-label={translate("Encryption verified")} title={translate("Encryption verified")}>
                <Icon name="shieldCheck" size={14} />
              </span>
            )}
          </span>
          <span className={cx("tw-chat-header-subtitle", online && "tw-chat-header-online")}>{subtitle}</span>
          {(timer !== null || muted) && (
            <span className="tw-chat-header-flags">
              {timer !== null && (
                <span className="tw-chat-header-timer">
                  <Icon name="timer" size={12} />
                  {translate("Auto-delete · {timer}", { timer })}
                </span>
              )}
              {muted && (
                <span className="tw-chat-header-muted">
                  <Icon name="muted" size={12} />
                  {translate("Muted")}
                </span>
              )}
            </span>
          )}
        </span>
      </button>
      <Button variant="ghost" icon="search" label={translate("Search in chat")} onClick={onSearch} />
      <Button variant="ghost" icon="info" label={translate("Chat info")} onClick={onInfo} />
    </header>
  );
}
