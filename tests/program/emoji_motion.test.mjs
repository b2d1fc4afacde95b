// An animated emoji plays in the real program's webview, and under reduced motion the page draws the
// still, which does not move. GTK's gtk-enable-animations=false (settings.ini in the session's XDG
// config home, as Xvfb runs no XSETTINGS daemon) reaches the page as prefers-reduced-motion: reduce;
// the appearance's "Reduce animations" does the same with GTK's animations on.
// The emoji is the page's own: an official message "😀" in the official channel. The window is
// photographed, then the probe moves that image, 256 × 256, onto a white cover of the page and the
// test compares the X display's pictures taken 120 ms apart: more than one means it moves.
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { startEmojiWebHost } from "./emoji_web_host.mjs";
import { check, finish, probe, program, screenshot, startProgram, within } from "./harness.mjs";
import { probeHelpers } from "./probe_helpers.mjs";

const { origin, stop } = await startEmojiWebHost();
const samples = mkdtempSync(join(tmpdir(), "velmor-motion-"));
const shots = join(dirname(program), "program-screenshots");
mkdirSync(shots, { recursive: true });
const COVER_AFTER_MS = 2000;

// Signs up once; on every later start stores the appearance's "Reduce animations" as `reduceMotion`
// asks, opens the official channel and reports its emoji image, which it then moves onto the cover.
const probeScript = (reduceMotion) => probe(`${probeHelpers({ apiBase: process.env.VELMOR_API_BASE, email: "eve@example.test" })}
    if (onStart && stage() === null) {
        await control("POST", "/test/official", { body: "😀" });
        await signUpByCode("eve_motion");
        return { stage: "signed-up" };
    }
    if (!onChats) return { stage: "elsewhere", path: location.pathname };
    if (stage() === "signed-up") await nameYourself("Eve");
    stage("named");
    const appearance = JSON.parse(localStorage.getItem("tw-appearance") ?? "{}");
    if ((appearance.reduceMotion === true) !== ${reduceMotion}) {
        localStorage.setItem("tw-appearance", JSON.stringify({ ...appearance, reduceMotion: ${reduceMotion} }));
        location.reload();
        return { stage: "stored" };
    }
    const official = await until(() => [...document.querySelectorAll(".tw-chat-row")].find((row) => row.textContent.includes("😀")), "the official channel");
    official.click();
    const image = await until(() => document.querySelector(".tw-official-thread img.tw-emoji-img"), "the emoji image");
    await until(() => image.complete, "the image's load");
    const reduced = matchMedia("(prefers-reduced-motion: reduce)").matches;
    const motion = document.documentElement.dataset.motion;
    // The display shows a page change a moment after the DOM has it.
    await sleep(1000);
    setTimeout(() => {
        const cover = document.createElement("div");
        cover.style.cssText = "position:fixed;inset:0;background:#fff;z-index:2147483647";
        image.width = image.height = 256;
        image.style.cssText = "position:absolute;left:40px;top:40px";
        document.activeElement?.blur();
        cover.append(image);
        document.body.append(cover);
    }, ${COVER_AFTER_MS});
    return { stage: "shown", reduced, motion, src: image.src.slice(${JSON.stringify(origin)}.length), width: image.naturalWidth };
`);

// The distinct pictures of the display over eight samples 120 ms apart, the first kept as `name`, and
// whether that one shows the white cover (the window is 1180 × 760 of the 1400 × 1000 display).
async function distinctPictures(name) {
    const signatures = new Set();
    let covered = false;
    for (let index = 0; index < 8; index += 1) {
        const file = join(samples, `${name}-${index}.png`);
        execFileSync("import", ["-window", "root", file]);
        signatures.add(execFileSync("identify", ["-format", "%#", file], { encoding: "utf8" }));
        if (index === 0) {
            copyFileSync(file, join(shots, `${name}.png`));
            covered = Number(execFileSync("convert", [file, "-crop", "1000x700+0+0", "-format", "%[fx:mean]", "info:"], { encoding: "utf8" })) > 0.9;
        }
        await new Promise((resolve) => setTimeout(resolve, 120));
    }
    return { pictures: signatures.size, covered };
}

// Runs the program until the page shows the emoji, photographs it and samples the covered display.
async function shown(name, { reduceMotion = false } = {}) {
    const reports = [];
    const started = startProgram({ probeScript: probeScript(reduceMotion), onReport: (report) => reports.push(report) });
    try {
        const report = await within(120000, `the ${name} image`, async () => reports.find((candidate) => candidate.value?.stage === "shown" || candidate.error));
        if (!report.value) return { error: report.error, pictures: 0 };
        await screenshot(`${name}-page`);
        await new Promise((resolve) => setTimeout(resolve, COVER_AFTER_MS + 500));
        return { ...report.value, ...(await distinctPictures(name)) };
    } finally {
        const { child } = started;
        if (child.exitCode === null && child.signalCode === null) {
            const ended = new Promise((resolve) => child.once("exit", resolve));
            child.kill("SIGTERM");
            await ended;
        }
    }
}

const gtkSettings = join(process.env.XDG_CONFIG_HOME, "gtk-3.0");
const gtkAnimations = (on) => {
    mkdirSync(gtkSettings, { recursive: true });
    writeFileSync(join(gtkSettings, "settings.ini"), `[Settings]\ngtk-enable-animations=${on}\n`);
};

try {
    gtkAnimations(true);
    const full = await shown("emoji-motion-full");
    check(full.width > 0 && full.reduced === false && full.src === "/status/1f600.webp", "with animations on the page draws the animated image", full);
    check(full.covered && full.pictures > 1, "and it plays", full);

    gtkAnimations(false);
    const reduced = await shown("emoji-motion-reduced");
    check(reduced.reduced === true, "gtk-enable-animations=false reaches the page as prefers-reduced-motion: reduce", reduced);
    check(reduced.width > 0 && reduced.src === "/status/1f600.still.webp", "under reduced motion the page draws the still", reduced);
    check(reduced.covered && reduced.pictures === 1, "and nothing moves", reduced);

    gtkAnimations(true);
    const chosen = await shown("emoji-motion-setting", { reduceMotion: true });
    check(chosen.reduced === false && chosen.motion === "reduced", "the appearance's \"Reduce animations\" marks the page with animations on", chosen);
    check(chosen.src === "/status/1f600.still.webp" && chosen.covered && chosen.pictures === 1, "and its emoji is the still, which does not move", chosen);
} finally {
    stop();
    rmSync(samples, { recursive: true, force: true });
}
finish();
