// The local service on the API host of development builds, over TLS with the build tree's server
// certificate, for tests of the real program; its test controls over TLS to the same origin.
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { request } from "node:https";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "../..");

export const requiredEnv = (name) => {
    const value = process.env[name];
    if (!value) throw new Error(`${name} is not set: run this through ctest`);
    return value;
};

// The program's built-in API host as a base URL; the service's address and the development
// certificates of the program's build tree are put in the environment unless it names them already.
export function useBuildTreeService(program) {
    const apiBase = `https://${requiredEnv("VELMOR_TEST_API_HOST")}`;
    const devCa = join(dirname(program), "devca");
    process.env.VELMOR_API_BASE ??= apiBase;
    process.env.VELMOR_DEV_CA_CERT ??= join(devCa, "ca.pem");
    process.env.VELMOR_DEV_SERVER_CERT ??= join(devCa, "server.pem");
    process.env.VELMOR_DEV_SERVER_KEY ??= join(devCa, "server.key");
    return apiBase;
}

function startOnce(apiBase, extraArgs) {
    const child = spawn(
        join(root, "service/node_modules/.bin/tsx"),
        [join(root, "service/src/main.ts"), "--host", "127.0.0.1", "--port", apiBase.port || "443",
         "--cert", requiredEnv("VELMOR_DEV_SERVER_CERT"), "--key", requiredEnv("VELMOR_DEV_SERVER_KEY"), "--test-controls", ...extraArgs],
        { stdio: ["ignore", "pipe", "pipe"] },
    );
    let output = "";
    const collect = (chunk) => (output += chunk);
    child.stdout.on("data", collect);
    child.stderr.on("data", collect);
    return new Promise((resolve) => {
        child.stdout.on("data", () => output.includes("listening on") && resolve({ child, output: () => output }));
        child.once("exit", () => resolve({ output }));
    });
}

// Starts the service on VELMOR_API_BASE's port (another local run may hold the port for a while)
// and stops it when this process exits; `extraArgs` go to the service as they are. `output` answers
// what the service has printed so far.
export async function startLocalService(extraArgs = []) {
    const apiBase = new URL(requiredEnv("VELMOR_API_BASE"));
    const ca = readFileSync(requiredEnv("VELMOR_DEV_CA_CERT"));
    let child;
    let output;
    for (let attempt = 1; !child; attempt++) {
        const started = await startOnce(apiBase, extraArgs);
        if (started.child) ({ child, output } = started);
        else if (!started.output.includes("EADDRINUSE") || attempt === 60) throw new Error(`the local service did not start:\n${started.output}`);
        else await new Promise((resolve) => setTimeout(resolve, 1000));
    }
    const stop = () => child.exitCode === null && child.kill("SIGTERM");
    process.on("exit", stop);

    const control = (method, path, body) =>
        new Promise((resolve, reject) => {
            const headers = { "Content-Type": "application/json" };
            const sent = request(new URL(path, apiBase), { method, ca, headers }, (response) => {
                let text = "";
                response.on("data", (chunk) => (text += chunk));
                response.on("end", () => resolve(text ? JSON.parse(text) : undefined));
            });
            sent.on("error", reject);
            sent.end(body === undefined ? undefined : JSON.stringify(body));
        });
    return { control, stop, output };
}
