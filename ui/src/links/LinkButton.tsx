import type { ReactNode } from "react";
import { translate } from "../i18n";
import { Icon } from "../kit";
import "./links.css";

export interface LinkButtonProps {
  href: string;
  children?: ReactNode;
  /** Called with the address; it asks for confirmation before anything opens. */
  onOpen: (href: string) => void;
  /** Adds the external-link mark and the note that the link opens only after confirming. */
  note?: boolean;
}

/** A link drawn as a button: it never navigates by itself. */
export function LinkButton({ href, children, onOpen, note = true }: LinkButtonProps) {
  const open = (event: { stopPropagation(): void }) => {
    event.stopPropagation();
    onOpen(href);
  };
  if (!note) {
    return (
      <button type="button" className="tw-link" onClick={open}>
        <bdi>{children ?? href}</bdi>
      </button>
    );
  }
  return (
    <span className="tw-link-noted">
      <button type="button" className="tw-link" onClick={open}>
        <bdi>{children ?? href}</bdi>
        <Icon name="external" size={14} />
      </button>
      <span className="tw-link-note">{translate("Opens in your browser, after you confirm")}</span>
    </span>
  );
}
