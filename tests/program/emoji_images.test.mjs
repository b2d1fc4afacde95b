// The real program loads the web host's emoji images under the page security policy: the local
// service serves the build's stand-ins over TLS with the development server certificate, which a
// development build's webview trusts for the web host; an image the host does not have fails.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { startLocalService } from "./local_service.mjs";
import { check, finish, probe, program, runProgram } from "./harness.mjs";

const build = dirname(program);
const cached = (name) => readFileSync(join(build, "CMakeCache.txt"), "utf8").match(new RegExp(`^${name}:[A-Z]*=(.*)$`, "m"))?.[1];
const apiHost = process.env.VELMOR_TEST_API_HOST;
const webHost = cached("VELMOR_WEB_HOST");
if (!apiHost || !webHost) throw new Error("run this through ctest");
if (webHost !== apiHost) {
    // The local service stands in for the web host only where it is the API host too.
    console.log(`ok - skipped: the web host ${webHost} is not the local service at ${apiHost}`);
    process.exit(0);
}
const devCa = join(build, "devca");
process.env.VELMOR_API_BASE ??= `https://${apiHost}`;
process.env.VELMOR_DEV_CA_CERT ??= join(devCa, "ca.pem");
process.env.VELMOR_DEV_SERVER_CERT ??= join(devCa, "server.pem");
process.env.VELMOR_DEV_SERVER_KEY ??= join(devCa, "server.key");
const { stop } = await startLocalService(["--emoji-images", join(build, "emoji", "web-host")]);

const { report } = await runProgram({
    probeScript: probe(`
        const load = (path) => new Promise((resolve) => {
            const image = new Image();
            image.onload = () => resolve(image.naturalWidth);
            image.onerror = () => resolve(0);
            image.src = ${JSON.stringify(`https://${webHost}`)} + path;
        });
        return {
            threeD: await load("/emoji/3d/1f600.webp"),
            animated: await load("/status/1f600.webp"),
            still: await load("/status/263a_fe0f.still.webp"),
            missing: await load("/emoji/3d/abcdef.webp"),
        };
    `),
    until: (candidate) => candidate.value !== undefined || candidate.error !== undefined,
});
stop();

const value = report.value ?? {};
check(value.threeD > 0, "a 3D image loads from the web host", report);
check(value.animated > 0, "an animated image loads", report);
check(value.still > 0, "a still image loads", report);
check(value.missing === 0, "an image the host does not serve fails", report);
finish();
