import { useEffect, useState } from "react";
import { isAutostartEnabled, setAutostart } from "../bridge/shell-bridge";
import { translate } from "../i18n";
import { Switch } from "../kit";
import "./notifications.css";

/** "Open at login" over the autostart plug-in; nothing until the plug-in has answered. */
export function ThisComputerSection() {
  const [enabled, setEnabled] = useState<boolean | null>(null);
  useEffect(() => {
    let live = true;
    isAutostartEnabled().then(
      (answer) => live && setEnabled(answer),
      () => live && setEnabled(false),
    );
    return () => {
      live = false;
    };
  }, []);
  if (enabled === null) return null;

  const change = async (next: boolean) => {
    setEnabled(next);
    try {
      await setAutostart(next);
    } catch {
      setEnabled(!next);
    }
  };

  return (
    <section className="tw-settings-section">
      <h3 className="tw-settings-heading">{translate("This computer")}</h3>
      <div className="tw-settings-row">
        <span>{translate("Open at login")}</span>
        <Switch label={translate("Open at login")} checked={enabled} onChange={change} />
      </div>
    </section>
  );
}
