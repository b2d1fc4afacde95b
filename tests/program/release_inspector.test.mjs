// Release programs expose no inspector. WebKitGTK opens an unauthenticated remote inspector on the
// address in WEBKIT_INSPECTOR_HTTP_SERVER or WEBKIT_INSPECTOR_SERVER whatever the program's
// settings say, and a client there runs script in the page (and so reads the vault key). The
// development program, which keeps the variables, shows that the listener this test looks for
// does appear on this machine; the release program (VELMOR_RELEASE_PROGRAM) must open none.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { connect, createServer } from "node:net";
import { check, finish, probe, startProgram } from "./harness.mjs";
import { Display } from "./x11.mjs";

const releaseProgram = process.env.VELMOR_RELEASE_PROGRAM;
if (!releaseProgram || !existsSync(releaseProgram)) throw new Error(`no release program at ${releaseProgram}`);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function freePort() {
    const server = createServer();
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const { port } = server.address();
    await new Promise((resolve) => server.close(resolve));
    return port;
}

const accepts = (port) =>
    new Promise((resolve) => {
        const socket = connect(port, "127.0.0.1");
        socket.once("connect", () => {
            socket.destroy();
            resolve(true);
        });
        socket.once("error", () => resolve(false));
    });

// Polls the ports for a while; the names of those that took a connection.
async function listeners(ports, ms) {
    const found = new Set();
    const deadline = Date.now() + ms;
    while (Date.now() < deadline && found.size < Object.keys(ports).length) {
        for (const [name, port] of Object.entries(ports)) if (await accepts(port)) found.add(name);
        await sleep(100);
    }
    return [...found].sort();
}

async function stop(child) {
    if (child.exitCode !== null || child.signalCode !== null) return;
    const exited = new Promise((resolve) => child.once("exit", resolve));
    child.kill("SIGTERM");
    await exited;
}

const ports = { WEBKIT_INSPECTOR_HTTP_SERVER: await freePort(), WEBKIT_INSPECTOR_SERVER: await freePort() };
const inspectorEnv = Object.fromEntries(Object.entries(ports).map(([name, port]) => [name, `127.0.0.1:${port}`]));

// The development program opens the inspector either variable names (given both, it opens only
// the HTTP one).
for (const [name, port] of Object.entries(ports)) {
    let loaded;
    const pageLoaded = new Promise((resolve) => (loaded = resolve));
    const { child } = startProgram({ probeScript: probe("return 1;"), env: { [name]: inspectorEnv[name] }, onReport: () => loaded() });
    const timer = setTimeout(loaded, 60000);
    await pageLoaded;
    clearTimeout(timer);
    const open = await listeners({ [name]: port }, 10000);
    await stop(child);
    check(open.length === 1, `the development program opens the inspector ${name} names`, open);
}

// The release program with both variables: its window comes up and no port takes a connection.
{
    const child = spawn(releaseProgram, [], { env: { ...process.env, ...inspectorEnv }, stdio: "ignore" });
    const display = await Display.open();
    let window = 0;
    for (const deadline = Date.now() + 60000; Date.now() < deadline && child.exitCode === null; await sleep(100)) {
        window = await display.find("Velmor");
        if (window && (await display.viewable(window))) break;
        window = 0;
    }
    display.close();
    check(window !== 0, "the release program shows its window");
    const open = await listeners(ports, 5000);
    check(child.exitCode === null && child.signalCode === null, "the release program still runs");
    await stop(child);
    check(open.length === 0, "the release program opens no inspector", open);
}
finish();
