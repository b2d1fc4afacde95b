import { useEffect, useState } from "react";
import { brand } from "../api/origins";
import { appVersion } from "../bridge/shell-bridge";
import { translate } from "../i18n";
import { systemName } from "./system-name";

/** The installed version, read once ("" when the shell cannot tell); null until known. */
export function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    appVersion().then(
      (read) => live && setVersion(read),
      () => live && setVersion(""),
    );
    return () => {
      live = false;
    };
  }, []);
  return version;
}

/** "{name} for {system} · Version {version}". */
export function versionLine(version: string): string {
  return `${translate("{name} for {system}", { name: brand.name, system: systemName() })} · ${translate("Version {version}", { version })}`;
}
