// The real program against the local service over TLS: the start page's first API call goes
// through the shell's HTTP bridge (which trusts the development CA) and reaches the service; its
// answers come back, a refresh with a request body goes out, and the page moves on to the chats.
import { spawn } from "node:child_process";
import { startLocalService } from "../program/local_service.mjs";
import { check, finish, probe, runProgram } from "../program/harness.mjs";

const { control, stop: stopService } = await startLocalService();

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

// The program's own update check at start reaches the service as well, and the start page's QR
// login starts beside the account check; these checks are the account check's.
const requestLog = async () =>
    (await control("GET", "/test/requests"))
        .filter((r) => !r.path.startsWith("/v1/updates/") && !r.path.startsWith("/v1/pow/") && !r.path.startsWith("/v1/auth/qr/"))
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
