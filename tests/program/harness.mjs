// Starts the built program and observes its page: a probe (VELMOR_TEST_SCRIPT) runs in the main
// window's page after every load and the shell prints its result; the page's console also reaches
// standard output (VELMOR_TEST_CONSOLE=1). Both hooks exist only in non-release builds.
// See docs/testing-shell.md.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { pathToFileURL } from "node:url";

export const program = process.env.VELMOR_PROGRAM;
if (!program) throw new Error("VELMOR_PROGRAM is not set: run this through ctest");
// The API host the program was built for (host:port).
export const apiHost = process.env.VELMOR_TEST_API_HOST ?? "localhost:8443";

// A probe is the body of an async function run in the page after every load of the main
// window; the shell prints "VELMOR-PROBE {url, value}" (or {url, error}) with what it returns.
export const probe = (body) => body;

const REPORT_PREFIX = "VELMOR-PROBE ";

// Starts the program (`path`, the built one by default) with the probe and hands every report it
// prints to `onReport`; `output` of the result gathers all it writes.
export function startProgram({ probeScript, args = [], env = {}, onReport = () => {}, path = program }) {
    const dir = mkdtempSync(join(tmpdir(), "velmor-probe-"));
    const scriptPath = join(dir, "probe.js");
    writeFileSync(scriptPath, probeScript);
    const child = spawn(path, args, {
        env: { ...process.env, VELMOR_TEST_CONSOLE: "1", VELMOR_TEST_SCRIPT: scriptPath, ...env },
        stdio: ["ignore", "pipe", "pipe"],
    });
    const started = { child, output: "" };
    child.stdout.on("data", (chunk) => (started.output += chunk));
    eachLine(child.stdout, (line) => {
        const at = line.indexOf(REPORT_PREFIX);
        if (at >= 0) onReport(JSON.parse(line.slice(at + REPORT_PREFIX.length)));
    });
    child.stderr.on("data", (chunk) => (started.output += chunk));
    return started;
}

// Hands every whole line the stream writes to `onLine`, without its newline.
export function eachLine(stream, onLine) {
    let buffered = "";
    stream.on("data", (chunk) => {
        buffered += chunk;
        let newline;
        while ((newline = buffered.indexOf("\n")) >= 0) {
            const line = buffered.slice(0, newline);
            buffered = buffered.slice(newline + 1);
            onLine(line);
        }
    });
}

// Runs the program with the probe until `until(report)` is true for a report; resolves with the
// reports seen and stops the program. Rejects after `timeoutMs`.
export function runProgram({ probeScript, args = [], until = () => true, timeoutMs = 60000, env = {} }) {
    const reports = [];
    return new Promise((resolve, reject) => {
        const started = startProgram({
            probeScript,
            args,
            env,
            onReport: (report) => {
                reports.push(report);
                if (until(report)) {
                    clearTimeout(timer);
                    child.removeAllListeners("exit");
                    child.once("exit", (code, signal) => resolve({ reports, report, code, signal, output: started.output }));
                    child.kill("SIGTERM");
                }
            },
        });
        const { child } = started;
        const timer = setTimeout(() => {
            child.kill("SIGKILL");
            reject(new Error(`no matching report within ${timeoutMs} ms; output:\n${started.output}`));
        }, timeoutMs);
        child.on("exit", (code, signal) => {
            clearTimeout(timer);
            reject(new Error(`the program ended (${signal ?? code}) before a matching report; output:\n${started.output}`));
        });
        child.on("error", (error) => {
            clearTimeout(timer);
            reject(error);
        });
    });
}

// Resolves with the first truthy answer of `find` (asked every 200 ms; a failing ask counts as none), or
// rejects once `ms` have passed.
export function within(ms, what, find) {
    return new Promise((resolve, reject) => {
        const deadline = Date.now() + ms;
        const look = async () => {
            const found = await find().catch(() => undefined);
            if (found) return resolve(found);
            if (Date.now() > deadline) return reject(new Error(`timed out waiting for ${what}`));
            setTimeout(look, 200);
        };
        void look();
    });
}

// A later launch of the program with the arguments: it hands them to the running one and ends by itself.
export async function laterLaunch(args) {
    const child = spawn(program, args, { stdio: "ignore" });
    const timer = setTimeout(() => child.kill("SIGKILL"), 20000);
    const code = await new Promise((resolve) => child.on("exit", (exitCode) => resolve(exitCode)));
    clearTimeout(timer);
    return code;
}

// Writes the X display's root window (this session's display unless `display` names another, with
// its XAUTHORITY) to program-screenshots/<name>.png in the build tree; resolves with whether it did.
export function screenshot(name, display = {}) {
    const dir = join(dirname(program), "program-screenshots");
    mkdirSync(dir, { recursive: true });
    return new Promise((resolve) => {
        const taking = spawn("import", ["-window", "root", join(dir, `${name}.png`)], { env: { ...process.env, ...display }, stdio: "ignore" });
        taking.on("error", () => resolve(false));
        taking.on("exit", (code) => resolve(code === 0));
    });
}

// A module of the web client's sources (a path below the checkout) as one script for a probe, its exports on
// `globalName`.
export async function clientModuleScript(path, globalName) {
    const sourceDir = process.env.VELMOR_SOURCE_DIR;
    if (!sourceDir) throw new Error("VELMOR_SOURCE_DIR is not set: run this through ctest");
    const { build } = await import(pathToFileURL(join(sourceDir, "ui/node_modules/esbuild/lib/main.js")).href);
    const bundled = await build({ entryPoints: [join(sourceDir, path)], bundle: true, format: "iife", globalName, write: false, logLevel: "error" });
    return bundled.outputFiles[0].text;
}

let failures = 0;
export function check(condition, what, detail) {
    if (condition) {
        console.log(`ok - ${what}`);
    } else {
        failures++;
        console.log(`not ok - ${what}${detail === undefined ? "" : `: ${JSON.stringify(detail)}`}`);
    }
}

export function finish() {
    if (failures > 0) {
        console.log(`${failures} check(s) failed`);
        process.exit(1);
    }
}
