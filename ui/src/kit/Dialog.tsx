import { useEffect, useRef, type ReactNode } from "react";
import { cx } from "./cx";
import { useElementId } from "./useElementId";

export interface DialogProps {
  title: ReactNode;
  children?: ReactNode;
  /** Escape and a press outside (when `closeOnOutside`) call this. */
  onCancel?: () => void;
  closeOnOutside?: boolean;
  /** What takes the focus on opening, found in the dialog; the first button when not given. */
  initialFocus?: (dialog: HTMLElement) => HTMLElement | null;
  className?: string;
}

const FOCUSABLE = "button:not([disabled]), [href], input:not([disabled]), select, textarea, [tabindex]:not([tabindex='-1'])";

/**
 * A modal frame. While shown it keeps focus inside itself (Tab cycles through its controls) and
 * Escape cancels; on closing, focus returns to where it was before.
 */
export function Dialog({ title, children, onCancel, closeOnOutside, initialFocus, className }: DialogProps) {
  const titleId = useElementId("tw-dialog-");
  const dialog = useRef<HTMLDivElement>(null);
  const cancel = useRef(onCancel);
  cancel.current = onCancel;
  const focusFirst = useRef(initialFocus);

  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const focusables = () => Array.from(dialog.current?.querySelectorAll<HTMLElement>(FOCUSABLE) ?? []);
    const frame = dialog.current;
    if (frame) (focusFirst.current?.(frame) ?? frame.querySelector("button"))?.focus();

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
  }, []);

  return (
    <div
      className="tw-dialog-scrim"
      onMouseDown={(event) => {
        if (event.target !== event.currentTarget) return;
        event.preventDefault();
        if (closeOnOutside) cancel.current?.();
      }}
    >
      <div ref={dialog} className={cx("tw-dialog", className)} role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <h2 className="tw-dialog-title" id={titleId}>
          {title}
        </h2>
        {children}
      </div>
    </div>
  );
}
