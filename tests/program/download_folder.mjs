// The session's download folder as the program finds it: ~/Downloads, named in the XDG user-dirs file of
// the session's config home.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export const home = process.env.HOME;
const configHome = process.env.XDG_CONFIG_HOME;
if (!home || !configHome) throw new Error("run this in a session with XDG directories (ctest does)");

// Makes the folder and names it in user-dirs.dirs; returns its path.
export function useDownloadFolder() {
  const downloads = join(home, "Downloads");
  mkdirSync(downloads, { recursive: true });
  mkdirSync(configHome, { recursive: true });
  writeFileSync(join(configHome, "user-dirs.dirs"), `XDG_DOWNLOAD_DIR="$HOME/Downloads"\n`);
  return downloads;
}
