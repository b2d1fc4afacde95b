// The real program updating itself: run from a temporary install location as its $APPIMAGE, it is
// offered the next version by the local service, signed with the build tree's development key. The
// page sees "update-changed" from 0 bytes to ready, "update_install" replaces the file and the
// program comes back in the same process with the same arguments ("--hidden" dropped), reports the
// new version and is offered nothing. A file that does not match its signature is never staged:
// one null event, the install location untouched, and "update_install" answers "no update is ready".
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { copyFileSync, chmodSync, mkdtempSync, readFileSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { check, finish, program, startProgram } from "./harness.mjs";
import { requiredEnv, startLocalService } from "./local_service.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const nextProgram = requiredEnv("VELMOR_NEXT_PROGRAM");
const nextVersion = requiredEnv("VELMOR_NEXT_VERSION");
const secretKey = requiredEnv("VELMOR_UPDATE_SECRET_KEY");
const sha256 = (path) => createHash("sha256").update(readFileSync(path)).digest("hex");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const { control, stop } = await startLocalService();

// Base64 of a signature file for `file` that names the next version.
function sign(file) {
    const out = join(mkdtempSync(join(tmpdir(), "velmor-sig-")), "update.sig");
    return execFileSync(process.execPath, [join(root, "tools/sign-update.mjs"), "sign", "--secret", secretKey,
        "--file", file, "--version", nextVersion, "--out", out]).toString().trim();
}

function installLocation() {
    const path = join(mkdtempSync(join(tmpdir(), "velmor-install-")), "Velmor.AppImage");
    copyFileSync(program, path);
    chmodSync(path, 0o755);
    return path;
}

// The probe of the running version: it listens for "update-changed", asks for checks until a
// download has ended, and then (when `install`) installs what is ready, or reports what
// "update_install" answers.
const firstRunProbe = (install) => `
    const shell = window.__SHELL__;
    const version = await shell.invoke("plugin:app|version");
    if (version !== "0.1.13") {
        const events = [];
        await shell.invoke("plugin:event|listen", { event: "update-changed", target: { kind: "Any" },
            handler: shell.transformCallback((e) => events.push(e.payload)) });
        const before = await shell.invoke("update_status");
        await shell.invoke("update_check");
        await new Promise((r) => setTimeout(r, 500));
        return { version, before, events, after: await shell.invoke("update_status") };
    }
    const events = [];
    await shell.invoke("plugin:event|listen", { event: "update-changed", target: { kind: "Any" },
        handler: shell.transformCallback((e) => events.push(e.payload)) });
    const deadline = Date.now() + 90000;
    while (!events.some((e) => e === null || e.ready) && Date.now() < deadline) {
        await shell.invoke("update_check");
        await new Promise((r) => setTimeout(r, 250));
    }
    const status = await shell.invoke("update_status");
    const keys = events.filter(Boolean).map((e) => Object.keys(e).join(","));
    ${install
        ? `setTimeout(() => shell.invoke("update_install"), 200);
    return { version, events, keys, status };`
        : `const installed = await shell.invoke("update_install").then(() => "resolved", (error) => error);
    return { version, events, keys, status, installed };`}
`;

// Runs the program until `done(reports)`; the service offers the release once the program's
// first (background) check has asked and found nothing, so the probe is listening before any
// download begins.
async function run({ path, probeScript, args, release, done, timeoutMs = 150000 }) {
    await control("DELETE", "/test/updates");
    await control("POST", "/test/reset");
    const reports = [];
    const started = startProgram({ probeScript, args, path, env: { APPIMAGE: path }, onReport: (r) => reports.push(r) });
    const deadline = Date.now() + timeoutMs;
    const exited = new Promise((resolve) => started.child.once("exit", (code, signal) => resolve(signal ?? code)));
    let ended;
    exited.then((how) => (ended = how));
    while (!(await control("GET", "/test/requests")).some((r) => r.path.startsWith("/v1/updates/desktop/"))) {
        if (Date.now() > deadline || ended !== undefined) throw new Error(`no update check reached the service:\n${started.output}`);
        await sleep(100);
    }
    await sleep(1000);
    await control("POST", "/test/updates", release);
    while (!done(reports)) {
        if (Date.now() > deadline || ended !== undefined) {
            started.child.kill("SIGKILL");
            throw new Error(`the program ${ended !== undefined ? `ended (${ended})` : "timed out"}; reports ${JSON.stringify(reports)}; output:\n${started.output}`);
        }
        await sleep(100);
    }
    const pid = started.child.pid;
    const cmdline = readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0").slice(0, -1);
    started.child.kill("SIGTERM");
    await exited;
    return { reports, cmdline, pid };
}

const size = statSync(nextProgram).size;
// Throttled so that the download lasts a few seconds and sends progress events.
const delivery = { version: nextVersion, notes: "The next one", path: nextProgram, bytesPerSecond: 12 * 1024 * 1024 };

{
    const path = installLocation();
    const args = ["--hidden", "an argument", "--another"];
    const { reports, cmdline } = await run({
        path,
        args,
        probeScript: firstRunProbe(true),
        release: { ...delivery, signature: sign(nextProgram) },
        done: (reports) => reports.some((r) => r.value?.version === nextVersion),
    });
    const first = reports.find((r) => r.value?.version === "0.1.13")?.value;
    const second = reports.find((r) => r.value?.version === nextVersion)?.value;
    check(first !== undefined, "the running version reported its events", reports);
    const events = first?.events ?? [];
    check(events.length >= 3 && events[0]?.downloaded === 0 && events[0]?.ready === false && events[0]?.total === null,
        "the first event: 0 bytes, not ready", events[0]);
    check(events.slice(1, -1).some((e) => e && !e.ready && e.downloaded > 0), "progress events came in between", events.length);
    const last = events.at(-1);
    check(last?.ready === true && last?.downloaded === size && last?.total === size, "the last event: ready with the file's size", last);
    check(first?.keys.every((k) => k === "version,notes,downloaded,total,ready"), "every status has its keys in order", first?.keys);
    check(first?.status?.ready === true && first?.status?.notes === "The next one", "update_status: ready", first?.status);
    check(sha256(path) === sha256(nextProgram), "the install location holds the new program");
    check((statSync(path).mode & 0o777) === 0o755, "with mode 0755", (statSync(path).mode & 0o777).toString(8));
    check(JSON.stringify(cmdline) === JSON.stringify([path, "an argument", "--another"]),
        "the same process came back with the same arguments, --hidden dropped", cmdline);
    check(second?.before === null && second?.after === null && second?.events.length === 0,
        "the new version is offered nothing", second);
}

{
    const path = installLocation();
    const original = sha256(path);
    const { reports } = await run({
        path,
        args: [],
        probeScript: firstRunProbe(false),
        release: { ...delivery, signature: sign(program) },
        done: (reports) => reports.some((r) => r.value?.installed !== undefined),
    });
    const value = reports.find((r) => r.value?.installed !== undefined).value;
    check(value.events.at(-1) === null && value.events.filter((e) => e === null).length === 1, "one null event ends a bad download", value.events);
    check(value.status === null, "update_status: null", value.status);
    check(value.installed === "no update is ready", "update_install: no update is ready", value.installed);
    check(sha256(path) === original, "the install location is untouched");
}
stop();
finish();
