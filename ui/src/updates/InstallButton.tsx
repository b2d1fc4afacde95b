import { useState } from "react";
import { requestUpdateInstall } from "../bridge/shell-bridge";
import { translate } from "../i18n";
import { Button } from "../kit";

/** "Install and restart": "Installing…" and disabled while the request runs; a failure enables it again. */
export function InstallButton({ size }: { size?: "sm" | "md" }) {
  const [installing, setInstalling] = useState(false);
  const install = async () => {
    setInstalling(true);
    try {
      await requestUpdateInstall();
    } catch {
      // the installer's text is not shown
    } finally {
      setInstalling(false);
    }
  };
  return (
    <Button variant="primary" size={size} disabled={installing} onClick={install}>
      {installing ? translate("Installing…") : translate("Install and restart")}
    </Button>
  );
}
