// The foot of the app shell's dialogs: the last failure, if any, and the Cancel button.
import { translate } from "../i18n";
import { Button } from "../kit";
import "./dialogs.css";

export interface DialogFooterProps {
  error?: string | null;
  onCancel: () => void;
}

export function DialogFooter({ error, onCancel }: DialogFooterProps) {
  return (
    <>
      {error && (
        <p className="tw-dialog-error" role="alert">
          {error}
        </p>
      )}
      <div className="tw-dialog-actions">
        <Button onClick={onCancel}>{translate("Cancel")}</Button>
      </div>
    </>
  );
}
