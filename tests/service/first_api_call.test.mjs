// The real program against the local service over TLS: the start page's first API call goes
// through the shell's HTTP bridge (which trusts the development CA) and reaches the service; its
// answers come back, a refresh with a request body goes out, and the page moves on to the chats.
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
// Writes the refresh token the way the shell's keychain store keeps it (its schema and attributes).
function storeRefreshToken(token) {
    return new Promise((resolve, reject) => {
        const store = spawn(
            "secret-tool",
            ["store", "--label=Velmor refresh token", "xdg:schema", "com.velmor.desktop.Secret",
             "service", "com.velmor.desktop", "account", "refresh-token"],
            { stdio: ["pipe", "ignore", "pipe"] },
        );
        let errors = "";
        store.stderr.on("data", (chunk) => (errors += chunk));
        store.on("error", reject);
        store.on("exit", (code) => (code === 0 ? resolve() : reject(new Error(`secret-tool store failed: ${errors}`))));
        store.stdin.end(token);
    });
}

// The program's own update check at start reaches the service as well; these checks are the page's.
const requestLog = async () =>
    (await control("GET", "/test/requests"))
        .filter((r) => !r.path.startsWith("/v1/updates/"))
        .map((r) => `${r.method} ${r.path}${r.authorized ? " (bearer)" : ""}`);

// The account's refresh token is in the keychain before the program starts, stored under the
// program's own entry, so the page's first request is answered 401 and the page refreshes the
// session with that token and asks again; the account it gets moves the page on to the chats.
const { session } = await control("POST", "/test/accounts", { username: "alice" });
await storeRefreshToken(session.refreshToken);
const whereIsThePage = probe(`return location.pathname.startsWith("/chats") ? "chats" : location.pathname;`);

try {
    const run = await runProgram({
        probeScript: whereIsThePage,
        until: (report) => report.value === "chats",
        timeoutMs: 60000,
    }).catch(async (error) => {
        throw new Error(`${error.message}\nthe service received: ${JSON.stringify(await requestLog())}`);
    });
    const log = await requestLog();
    check(log[0] === "GET /v1/accounts/me", "the page's first API call reached the service through the bridge", log);
    check(
        log.slice(1, 3).join(", ") === "POST /v1/auth/refresh, GET /v1/accounts/me (bearer)",
        "the page refreshed the session with the keychain's token and asked again with the new access token",
        log,
    );
    check(run.report.value === "chats", "the start page moved on to the chats", run.report);
} finally {
    stopService();
}
finish();
