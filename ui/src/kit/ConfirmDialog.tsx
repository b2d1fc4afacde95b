import { useEffect, useRef, type ReactNode } from "react";
import { translate } from "../i18n";
import { Button } from "./Button";
import { useElementId } from "./useElementId";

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

const FOCUSABLE = "button:not([disabled]), [href], input:not([disabled]), select, textarea, [tabindex]:not([tabindex='-1'])";

/**
 * A modal confirmation. While open it keeps focus inside itself (Tab cycles through its controls)
 * and Escape cancels; on closing, focus returns to where it was before.
 */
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
  const titleId = useElementId("tw-dialog-");
  const dialog = useRef<HTMLDivElement>(null);
  const cancel = useRef(onCancel);
  cancel.current = onCancel;

  useEffect(() => {
    if (!open) return;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const focusables = () => Array.from(dialog.current?.querySelectorAll<HTMLElement>(FOCUSABLE) ?? []);
    dialog.current?.querySelector("button")?.focus();

    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        cancel.current?.();
      } else if (event.key === "Tab") {
        const items = focusables();
        const first = items[0];
        const last = items[items.length - 1];
        if (!first || !last) return;
        const inside = dialog.current?.contains(document.activeElement) ?? false;
        if (event.shiftKey && (document.activeElement === first || !inside)) {
          event.preventDefault();
          last.focus();
        } else if (!event.shiftKey && (document.activeElement === last || !inside)) {
          event.preventDefault();
          first.focus();
        }
      }
    };
    const onFocusIn = (event: FocusEvent) => {
      if (dialog.current && event.target instanceof Node && !dialog.current.contains(event.target)) {
        focusables()[0]?.focus();
      }
    };
    document.addEventListener("keydown", onKeyDown);
    document.addEventListener("focusin", onFocusIn);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
      document.removeEventListener("focusin", onFocusIn);
      if (before?.isConnected) before.focus();
    };
  }, [open]);

  if (!open) return null;
  return (
    <div className="tw-dialog-scrim" onMouseDown={(event) => event.target === event.currentTarget && event.preventDefault()}>
      <div ref={dialog} className="tw-dialog" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <h2 className="tw-dialog-title" id={titleId}>
          {title}
        </h2>
        {children !== undefined && <div className="tw-dialog-text">{children}</div>}
        {target !== undefined && <div className="tw-dialog-target">{target}</div>}
        <div className="tw-dialog-actions">
          <Button onClick={onCancel}>{cancelLabel ?? translate("Cancel")}</Button>
          <Button variant={tone === "danger" ? "danger" : "primary"} onClick={onConfirm}>
            {confirmLabel ?? translate("Continue")}
          </Button>
        </div>
      </div>
    </div>
  );
}
