import { useCallback, useState, type ReactNode } from "react";
import { translate } from "../i18n";
import { ConfirmDialog } from "../kit";
import { linkWarnings } from "./link-warnings";
import { openLink } from "./open-link";
import "./links.css";

const HOST = "{host}";

/** "It opens {host} in your browser." with the host emphasised, in the shown language. */
function OpensHost({ host }: { host: string }) {
  const [before, after] = translate("It opens {host} in your browser.").split(HOST);
  return (
    <p>
      {before}
      <strong dir="ltr">{host}</strong>
      {after}
    </p>
  );
}

export interface OpenLinkDialogProps {
  /** The address awaiting confirmation; nothing is shown without one. */
  href: string | null;
  onClose: () => void;
}

/** The one confirmation before any link leaves the window: its host, its warnings, then the system's opener. */
export function OpenLinkDialog({ href, onClose }: OpenLinkDialogProps) {
  const facts = href === null ? undefined : linkWarnings(href);
  if (!facts) return null;
  return (
    <ConfirmDialog
      title={translate("Open this link?")}
      target={
        <span className="tw-link-target" dir="ltr">
          {facts.href}
        </span>
      }
      confirmLabel={translate("Open")}
      tone={facts.warnings.length > 0 ? "danger" : undefined}
      onConfirm={() => {
        onClose();
        void openLink(facts.href);
      }}
      onCancel={onClose}
    >
      <OpensHost host={facts.host} />
      {facts.warnings.map((warning) => (
        <p key={warning} className="tw-link-warning">
          {translate(warning)}
        </p>
      ))}
    </ConfirmDialog>
  );
}

/** The link awaiting confirmation in a view: `ask` shows the dialog, `dialog` is what to place. */
export function useOpenLink(): { ask: (href: string) => void; asking: boolean; dialog: ReactNode } {
  const [href, setHref] = useState<string | null>(null);
  const close = useCallback(() => setHref(null), []);
  return { ask: setHref, asking: href !== null, dialog: <OpenLinkDialog href={href} onClose={close} /> };
}
