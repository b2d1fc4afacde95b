// The emoji status dialog: the picker in status mode, the glow switch and "Remove status"; with
// `onPick` it only hands the picked value back.
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { translate } from "../i18n";
import { Button, Switch } from "../kit";
import { Dialog } from "../kit/Dialog";
import { saveBadgeSettings, type BadgeSettings } from "../session/account-limits";
import { useBadgeSettings, withoutKeys } from "./badge-settings";
import { EmojiPicker } from "./EmojiPicker";
import { EmojiStatus } from "./EmojiView";
import { isShownStatus } from "./status";
import "./status.css";

export interface EmojiStatusDialogProps {
  onClose: () => void;
  onPick?: (value: string) => void;
}

export function EmojiStatusDialog({ onClose, onPick }: EmojiStatusDialogProps) {
  const settings = useBadgeSettings();
  const [failed, setFailed] = useState(false);
  const frame = useRef<HTMLDivElement>(null);
  const status = settings?.emojiStatus;
  const shown = isShownStatus(status) ? status : undefined;

  useEffect(() => {
    frame.current?.closest(".tw-dialog")?.querySelector<HTMLInputElement>("input")?.focus();
  }, []);

  const save = async (next: BadgeSettings, close: boolean) => {
    setFailed(false);
    try {
      await saveBadgeSettings(next);
      if (close) onClose();
    } catch {
      setFailed(true);
    }
  };

  const pick = (value: string) => {
    if (onPick) {
      onClose();
      onPick(value);
    } else if (settings) {
      void save({ ...settings, emojiStatus: value }, true);
    }
  };

  const title = (
    <span className="tw-status-dialog-head">
      {translate("Emoji status")}
      {shown && <EmojiStatus value={shown} glow={settings?.glow === true} size={34} />}
    </span>
  );
  return createPortal(
    <Dialog title={title} onCancel={onClose} closeOnOutside className="tw-status-dialog">
      <div ref={frame} className="tw-status-dialog-picker">
        <EmojiPicker onPick={pick} mode="status" {...(status ? { current: status } : {})} />
      </div>
      {status && !onPick && settings && (
        <div className="tw-status-dialog-row">
          <span>{translate("Glow")}</span>
          <Switch label={translate("Glow")} checked={settings.glow === true} onChange={(glow) => void save({ ...settings, glow }, false)} />
        </div>
      )}
      {failed && (
        <p className="tw-status-dialog-error" role="alert">
          {translate("Couldn’t save. Try again.")}
        </p>
      )}
      <div className="tw-dialog-actions">
        {status && !onPick && settings && (
          <Button variant="danger" onClick={() => void save(withoutKeys(settings, "emojiStatus", "glow"), true)}>
            {translate("Remove status")}
          </Button>
        )}
        <Button variant="primary" onClick={onClose}>
          {translate("Done")}
        </Button>
      </div>
    </Dialog>,
    document.body,
  );
}
