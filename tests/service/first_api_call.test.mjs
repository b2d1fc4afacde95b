// The real program against the local service over TLS: the start page's first API call goes
// through the shell's HTTP bridge (which trusts the development CA) and reaches the service.
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { request } from "node:https";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { check, finish, probe, runProgram } from "../program/harness.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const env = (name) => {
    const value = process.env[name];
    if (!value) throw new Error(`${name} is not set: run this through ctest`);
    return value;
};
const apiBase = new URL(env("VELMOR_API_BASE"));
const ca = readFileSync(env("VELMOR_DEV_CA_CERT"));

// The API host of development builds; another local run may hold its port for a while.
function startService() {
    const child = spawn(
        join(root, "service/node_modules/.bin/tsx"),
        [join(root, "service/src/main.ts"), "--host", "127.0.0.1", "--port", apiBase.port || "443",
         "--cert", env("VELMOR_DEV_SERVER_CERT"), "--key", env("VELMOR_DEV_SERVER_KEY"), "--test-controls"],
        { stdio: ["ignore", "pipe", "pipe"] },
    );
    let output = "";
    const collect = (chunk) => (output += chunk);
    child.stdout.on("data", collect);
    child.stderr.on("data", collect);
    return new Promise((resolve) => {
        child.stdout.on("data", () => output.includes("listening on") && resolve({ child }));
        child.once("exit", () => resolve({ output }));
    });
}
let service;
for (let attempt = 1; !service; attempt++) {
    const started = await startService();
    if (started.child) service = started.child;
    else if (!started.output.includes("EADDRINUSE") || attempt === 60) throw new Error(`the local service did not start:\n${started.output}`);
    else await new Promise((resolve) => setTimeout(resolve, 1000));
}
const stopService = () => service.exitCode === null && service.kill("SIGTERM");
process.on("exit", stopService);

// The test controls, over TLS to the origin the program uses.
function control(method, path, body) {
    return new Promise((resolve, reject) => {
        const headers = { "Content-Type": "application/json" };
        const sent = request(new URL(path, apiBase), { method, ca, headers }, (response) => {
            let text = "";
            response.on("data", (chunk) => (text += chunk));
            response.on("end", () => resolve(text ? JSON.parse(text) : undefined));
        });
        sent.on("error", reject);
        sent.end(body === undefined ? undefined : JSON.stringify(body));
    });
}
const requestLog = async () =>
    (await control("GET", "/test/requests")).map((r) => `${r.method} ${r.path}${r.authorized ? " (bearer)" : ""}`);

// The service answers the page's first request late, so that the probe (run once the page has
// loaded) can set the signed-in marker first; once the service's 401 is back in the page, which
// finds no refresh token in the keychain, the page removes the marker. The probe keeps the program
// running until then (at most 10 seconds) and reports what the page ended with.
const watchMarker = probe(`
  localStorage.setItem("velmor.signed-in", "1");
  for (let waited = 0; waited < 10000; waited += 100) {
    if (localStorage.getItem("velmor.signed-in") === null) return "marker removed";
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return "marker kept: " + (document.querySelector("[role=alert]")?.textContent ?? "no error shown");
`);

await control("POST", "/test/faults", { method: "GET", path: "/v1/accounts/me", delayMs: 3000 });

try {
    const run = await runProgram({
        probeScript: watchMarker,
        timeoutMs: 60000,
    }).catch(async (error) => {
        throw new Error(`${error.message}\nthe service received: ${JSON.stringify(await requestLog())}`);
    });
    const log = await requestLog();
    check(log[0] === "GET /v1/accounts/me", "the page's first API call reached the service through the bridge", log);
    console.log(`# the page ended with: ${JSON.stringify(run.report.value ?? run.report.error)}`);
} finally {
    stopService();
}
finish();
