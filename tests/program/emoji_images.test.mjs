// The real program loads the web host's emoji images under the page security policy: the local
// service serves the build's stand-ins over TLS with the development server certificate, which a
// development build's webview trusts for the web host; an image the host does not have fails.
import { startEmojiWebHost } from "./emoji_web_host.mjs";
import { check, finish, probe, runProgram } from "./harness.mjs";

const { origin, stop } = await startEmojiWebHost();

const { report } = await runProgram({
    probeScript: probe(`
        const load = (path) => new Promise((resolve) => {
            const image = new Image();
            image.onload = () => resolve(image.naturalWidth);
            image.onerror = () => resolve(0);
            image.src = ${JSON.stringify(origin)} + path;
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
