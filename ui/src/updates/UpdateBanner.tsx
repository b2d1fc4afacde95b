import { useState } from "react";
import { brand } from "../api/origins";
import type { UpdateStatus } from "../bridge/shell-bridge";
import { translate } from "../i18n";
import { Button } from "../kit";
import { InstallButton } from "./InstallButton";
import "./updates.css";
import { downloadPercent, watchUpdateStatus } from "./watch-update-status";

/** The bar's width while the download's size is unknown. */
const UNKNOWN_PROGRESS = 5;

/** The shell's update: its download's progress, then the notice of the ready update. */
export function UpdateBanner() {
  return <UpdateBannerView status={watchUpdateStatus()} />;
}

/** The banner of one update status: nothing without one. */
export function UpdateBannerView({ status }: { status: UpdateStatus | null }) {
  const [notesShown, setNotesShown] = useState(false);
  if (!status) return null;
  const values = { name: brand.name, version: status.version };
  if (!status.ready) {
    const percent = downloadPercent(status);
    return (
      <div className="tw-update" role="status" aria-label={translate("Update")}>
        <p className="tw-update-text">
          {translate("Downloading {name} {version}…", values)}
          {percent !== null && ` ${percent}%`}
        </p>
        <div className="tw-update-track">
          <div className="tw-update-fill" style={{ width: `${percent ?? UNKNOWN_PROGRESS}%` }} />
        </div>
      </div>
    );
  }
  return (
    <div className="tw-update" role="group" aria-label={translate("Update")}>
      <p className="tw-update-text">{translate("{name} {version} is ready.", values)}</p>
      {notesShown && <p className="tw-update-notes">{status.notes}</p>}
      <div className="tw-update-actions">
        <InstallButton size="sm" />
        {status.notes !== "" && (
          <Button variant="ghost" size="sm" aria-expanded={notesShown} onClick={() => setNotesShown(!notesShown)}>
            {notesShown ? translate("Hide") : translate("What’s new")}
          </Button>
        )}
      </div>
    </div>
  );
}

/** The update banner in the sign-in page's banner slot. */
export function SignInUpdateBanner() {
  return <UpdateBanner />;
}
