// The own avatar button of the app shell's side pane, with the emoji status (or "+") over it.
import { useState } from "react";
import { translate } from "../i18n";
import { Avatar } from "../kit";
import { useBadgeSettings } from "./badge-settings";
import { EmojiStatusDialog } from "./EmojiStatusDialog";
import { EmojiStatus } from "./EmojiView";
import { isShownStatus } from "./status";
import "./status.css";

export interface EmojiStatusButtonProps {
  /** The user's display name (the avatar's initials). */
  name: string;
  /** The profile photo's object URL, when there is one. */
  photo?: string;
}

export function EmojiStatusButton({ name, photo }: EmojiStatusButtonProps) {
  const settings = useBadgeSettings();
  const [open, setOpen] = useState(false);
  const status = settings?.emojiStatus;
  const shown = isShownStatus(status) ? status : undefined;
  const label = translate(status ? "Change emoji status" : "Set emoji status");
  return (
    <>
      <button type="button" className="tw-status-button" aria-label={label} title={label} onClick={() => setOpen(true)}>
        <Avatar name={name} size="sm" {...(photo ? { photo } : {})} />
        <span className="tw-status-button-badge" aria-hidden="true">
          {shown ? <EmojiStatus value={shown} glow={settings?.glow === true} size={20} /> : "+"}
        </span>
      </button>
      {open && <EmojiStatusDialog onClose={() => setOpen(false)} />}
    </>
  );
}
