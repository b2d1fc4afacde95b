// The local service as the web host of the build's emoji images, for tests of the real program:
// it serves the build tree's stand-ins over TLS with the development server certificate, which a
// development build's webview trusts for the web host.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { startLocalService, useBuildTreeService } from "./local_service.mjs";
import { program } from "./harness.mjs";

const build = dirname(program);
const cached = (name) => readFileSync(join(build, "CMakeCache.txt"), "utf8").match(new RegExp(`^${name}:[A-Z]*=(.*)$`, "m"))?.[1];

// Starts the service with the build's images and resolves with the web host's origin and how to stop
// it; ends the test as skipped where the build's web host is not the local service.
export async function startEmojiWebHost() {
    const apiHost = process.env.VELMOR_TEST_API_HOST;
    const webHost = cached("VELMOR_WEB_HOST");
    if (!apiHost || !webHost) throw new Error("run this through ctest");
    if (webHost !== apiHost) {
        // The local service stands in for the web host only where it is the API host too.
        console.log(`ok - skipped: the web host ${webHost} is not the local service at ${apiHost}`);
        process.exit(0);
    }
    useBuildTreeService(program);
    const { stop } = await startLocalService(["--emoji-images", join(build, "emoji", "web-host")]);
    return { origin: `https://${webHost}`, stop };
}
