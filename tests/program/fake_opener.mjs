// A fake default handler for https, http and mailto links in this session's XDG directories: it records each
// link the desktop hands it, one a line, for the test to read.
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const TYPES = ["x-scheme-handler/https", "x-scheme-handler/http", "x-scheme-handler/mailto"];

/** Installs the handler; answers `opened()` (the links so far) and `waitFor(count)` (up to 15 s). */
export function installFakeOpener() {
    const configHome = process.env.XDG_CONFIG_HOME;
    const dataHome = process.env.XDG_DATA_HOME;
    if (!configHome || !dataHome) throw new Error("run this in a session with XDG directories (ctest does)");
    const record = join(dataHome, "opened.txt");
    const handler = join(dataHome, "record-url.sh");
    writeFileSync(handler, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
    chmodSync(handler, 0o755);
    mkdirSync(join(dataHome, "applications"), { recursive: true });
    writeFileSync(join(dataHome, "applications", "record-url.desktop"),
        `[Desktop Entry]\nType=Application\nName=Record\nExec=${handler} %u\nMimeType=${TYPES.join(";")};\n`);
    mkdirSync(configHome, { recursive: true });
    writeFileSync(join(configHome, "mimeapps.list"), `[Default Applications]\n${TYPES.map((t) => `${t}=record-url.desktop;`).join("\n")}\n`);
    const opened = () => (existsSync(record) ? readFileSync(record, "utf8").split("\n").filter(Boolean) : []);
    const waitFor = async (count) => {
        const deadline = Date.now() + 15000;
        while (opened().length < count && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
        return opened();
    };
    return { opened, waitFor };
}
