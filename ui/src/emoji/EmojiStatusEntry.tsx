// The settings navigation's entry that opens the emoji status dialog.
import { useState } from "react";
import { translate } from "../i18n";
import { Icon } from "../kit";
import { useBadgeSettings } from "./badge-settings";
import { EmojiStatusDialog } from "./EmojiStatusDialog";
import { EmojiStatus } from "./EmojiView";
import { isShownStatus } from "./status";
import "./status.css";

export interface EmojiStatusEntryProps {
  className?: string;
  iconClassName?: string;
  textClassName?: string;
}

export function EmojiStatusEntry({ className, iconClassName, textClassName }: EmojiStatusEntryProps) {
  const settings = useBadgeSettings();
  const [open, setOpen] = useState(false);
  const status = settings?.emojiStatus;
  const shown = isShownStatus(status) ? status : undefined;
  return (
    <>
      <button type="button" className={className} onClick={() => setOpen(true)}>
        <span className={iconClassName} aria-hidden="true">
          {shown ? <EmojiStatus value={shown} glow={settings?.glow === true} size={20} /> : <Icon name="smile" size={18} />}
        </span>
        <span className={textClassName}>{translate(status ? "Change emoji status" : "Set emoji status")}</span>
      </button>
      {open && <EmojiStatusDialog onClose={() => setOpen(false)} />}
    </>
  );
}
