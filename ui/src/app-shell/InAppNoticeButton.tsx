// The in-app notice of an arriving message: a button that opens its chat.
import { translate } from "../i18n";
import type { InAppNotice } from "./shell-store";

export interface InAppNoticeButtonProps {
  notice: InAppNotice;
  onOpen: (chatId: string) => void;
}

export function InAppNoticeButton({ notice, onOpen }: InAppNoticeButtonProps) {
  return (
    <button
      type="button"
      className="tw-in-app-notice"
      aria-label={translate("New from {name}", { name: notice.title })}
      onClick={() => onOpen(notice.chatId)}
    >
      <bdi className="tw-in-app-notice-title">{notice.title}</bdi>
      <span className="tw-in-app-notice-text" dir="auto">
        {notice.text}
      </span>
    </button>
  );
}
