// The real program's settings against the local service: a new account signs up, opens the settings
// from the chats and turns "Open at login" on, which writes the start-at-login entry of this session's
// XDG config home; after a restart the switch reads it back as on, turning it off removes the entry,
// and "Help" hands the product site's "/docs/" page to the system opener.
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startLocalService, useBuildTreeService } from "./local_service.mjs";
import { check, finish, probe, program, runProgram } from "./harness.mjs";
import { probeHelpers } from "./probe_helpers.mjs";

const configHome = process.env.XDG_CONFIG_HOME;
const dataHome = process.env.XDG_DATA_HOME;
if (!configHome || !dataHome) throw new Error("run this through ctest (a session with XDG directories)");
const apiBase = useBuildTreeService(program);

// A default handler for web links that records what it is given.
const opened = join(dataHome, "opened.txt");
const handler = join(dataHome, "record-url.sh");
writeFileSync(handler, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
chmodSync(handler, 0o755);
mkdirSync(join(dataHome, "applications"), { recursive: true });
const types = ["x-scheme-handler/https", "x-scheme-handler/http"];
writeFileSync(join(dataHome, "applications", "record-url.desktop"),
    `[Desktop Entry]\nType=Application\nName=Record\nExec=${handler} %u\nMimeType=${types.join(";")};\n`);
mkdirSync(configHome, { recursive: true });
writeFileSync(join(configHome, "mimeapps.list"), `[Default Applications]\n${types.map((t) => `${t}=record-url.desktop;`).join("\n")}\n`);
const openedUrls = () => (existsSync(opened) ? readFileSync(opened, "utf8").split("\n").filter(Boolean) : []);

const { control, stop: stopService } = await startLocalService();
await control("POST", "/test/pow", { difficulty: 8 });

const HELPERS = `${probeHelpers({ apiBase, email: "sam@example.test" })}
  const navRow = (label) =>
    until(() => [...document.querySelectorAll(".tw-settings-nav-row")].find((row) => row.querySelector(".tw-settings-nav-label")?.textContent === label), "the row " + label);
  const openAtLogin = () => until(() => document.querySelector('button[role="switch"][aria-label="Open at login"]'), "Open at login");
  /** From the chats to the settings' notifications section. */
  const toNotifications = async () => {
    await until(() => document.querySelector(".tw-shell"), "the chats");
    (await until(() => [...document.querySelectorAll("button")].find((b) => b.title === "Settings"), "the settings button")).click();
    await until(() => document.querySelector(".tw-settings"), "the settings");
    (await navRow("Notifications and sounds")).click();
    return openAtLogin();
  };
`;

const probeScript = probe(`${HELPERS}
  if (onStart && stage() === null) {
    await signUpByCode("sam");
    return { stage: "signing-up" };
  }
  if (onChats && stage() === "signed-up") {
    await nameYourself("Sam");
    const toggle = await toNotifications();
    const before = toggle.getAttribute("aria-checked");
    toggle.click();
    await until(() => toggle.getAttribute("aria-checked") === "true", "the switch on");
    stage("enabled");
    // WebKit writes localStorage back about a second after a change; the restart must see the stage.
    await sleep(1500);
    return { stage: "enabled", before };
  }
  if (onChats && stage() === "enabled") {
    const toggle = await toNotifications();
    const readBack = toggle.getAttribute("aria-checked");
    toggle.click();
    await until(() => toggle.getAttribute("aria-checked") === "false", "the switch off");
    await sleep(500);
    (await navRow("Help")).click();
    await sleep(1500);
    stage("done");
    return { stage: "disabled", readBack };
  }
  return { stage: "elsewhere", path: location.pathname, stored: stage() };
`);

const entry = join(configHome, "autostart", "Velmor.desktop");
const reached = (want) => (report) => report.value?.stage === want || Boolean(report.error);
try {
    const first = await runProgram({ probeScript, until: reached("enabled"), timeoutMs: 150000 });
    check(first.report.value?.stage === "enabled", "the new account turns Open at login on from the settings", first.report);
    check(first.report.value?.before === "false", "the switch starts off", first.report);
    const written = existsSync(entry) ? readFileSync(entry, "utf8") : "";
    check(/^Exec=.* --hidden$/m.test(written), "the entry starts the program hidden", written);

    // A launch right after the stop may still meet the first instance going away and hand itself over.
    const restart = () => runProgram({ probeScript, until: reached("disabled"), timeoutMs: 120000 });
    const second = await restart().catch(async (error) => {
        if (!String(error.message).includes("ended")) throw error;
        await new Promise((resolve) => setTimeout(resolve, 1000));
        return restart();
    });
    check(second.report.value?.readBack === "true", "after a restart the switch reads the entry back as on", second.report);
    const left = existsSync(entry) ? readFileSync(entry, "utf8") : "";
    check(left === "" || /Hidden=true|X-GNOME-Autostart-enabled=false/.test(left), "turning it off removes the entry", left);
    const urls = openedUrls();
    check(urls.some((url) => url.endsWith("/docs/")), "Help hands the site's /docs/ page to the system opener", urls);
} finally {
    await stopService();
}
finish();
