import "./updates.css";
import { useAppVersion, versionLine } from "./version-text";

/** The sign-in page's footer line, once the version is known. */
export function VersionLine() {
  const version = useAppVersion();
  if (version === null) return null;
  return <p className="tw-version-line">{versionLine(version)}</p>;
}
