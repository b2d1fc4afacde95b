import type { ReactNode } from "react";
import { translate } from "../i18n";
import { Button } from "./Button";
import { Dialog } from "./Dialog";

export interface ConfirmDialogProps {
  open?: boolean;
  title: ReactNode;
  children?: ReactNode;
  /** What is acted on, e.g. a name, shown below the text. */
  target?: ReactNode;
  confirmLabel?: string;
  cancelLabel?: string;
  tone?: "danger";
  onConfirm?: () => void;
  onCancel?: () => void;
}

/** A modal confirmation on the kit's dialog frame: Cancel first, the confirming button last. */
export function ConfirmDialog({
  open = true,
  title,
  children,
  target,
  confirmLabel,
  cancelLabel,
  tone,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  if (!open) return null;
  return (
    <Dialog title={title} onCancel={onCancel}>
      {children !== undefined && <div className="tw-dialog-text">{children}</div>}
      {target !== undefined && <div className="tw-dialog-target">{target}</div>}
      <div className="tw-dialog-actions">
        <Button onClick={onCancel}>{cancelLabel ?? translate("Cancel")}</Button>
        <Button variant={tone === "danger" ? "danger" : "primary"} onClick={onConfirm}>
          {confirmLabel ?? translate("Continue")}
        </Button>
      </div>
    </Dialog>
  );
}
