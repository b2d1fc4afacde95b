import { useState } from "react";
import { requestUpdateCheck } from "../bridge/shell-bridge";
import { translate } from "../i18n";
import { Button } from "../kit";
import { InstallButton } from "./InstallButton";
import "./updates.css";
import { useAppVersion, versionLine } from "./version-text";
import { watchUpdateStatus } from "./watch-update-status";

/** The last row of the settings navigation: the version, the update's state and its button. */
export function VersionRow() {
  const version = useAppVersion() ?? "";
  const status = watchUpdateStatus();
  const [checking, setChecking] = useState(false);
  const [checked, setChecked] = useState(false);

  const check = async () => {
    setChecking(true);
    try {
      await requestUpdateCheck();
    } catch {
      // whatever the check found, it has ended
    } finally {
      setChecking(false);
      setChecked(true);
    }
  };

  const state = status?.ready
    ? translate("Version {version} is ready to install.", { version: status.version })
    : status
      ? translate("Downloading version {version}…", { version: status.version })
      : checked
        ? translate("You have the latest version.")
        : null;

  return (
    <div className="tw-version-row">
      <div className="tw-version-row-text">
        <span>{versionLine(version)}</span>
        {state && <span className="tw-version-row-state">{state}</span>}
      </div>
      {status?.ready ? (
        <InstallButton size="sm" />
      ) : (
        <Button size="sm" disabled={checking || status !== null} onClick={check}>
          {checking ? translate("Checking…") : translate("Check for updates")}
        </Button>
      )}
    </div>
  );
}
