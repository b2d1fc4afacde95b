// The hidden main window keeps running the web client: started with "--hidden", and shown then
// closed to the tray, its page's timers keep their interval and its fetches complete.
import { check, finish, probe, runProgram } from "./harness.mjs";
import { Display } from "./x11.mjs";

const INTERVAL_MS = 100;
const SETTLE_MS = 2000; // longer than the grace a page gets after it is hidden
const MEASURE_MS = 4000;
const EXPECTED_TICKS = MEASURE_MS / INTERVAL_MS;

// Page code: waits without timers (the shell's answers pace the loop), then counts the ticks of an
// interval timer and fetches one of the page's own files.
const measurement = `
  const shell = window.__SHELL__;
  const pause = async (ms) => {
    const end = performance.now() + ms;
    while (performance.now() < end) await shell.invoke("plugin:app|version");
  };
  const measure = async () => {
    await pause(${SETTLE_MS});
    let ticks = 0;
    const timer = setInterval(() => ticks++, ${INTERVAL_MS});
    await pause(${MEASURE_MS});
    clearInterval(timer);
    const response = await fetch("/manifest.webmanifest", { cache: "no-store" });
    return {
      ticks,
      fetched: response.status === 200 && typeof (await response.json()).name === "string",
      visible: await shell.invoke("plugin:window|is_visible", { label: "main" }),
      hidden: document.hidden,
    };
  };
`;

function checkRunning(what, value) {
    check(value?.visible === false, `${what}: the window is hidden while the page is measured`, value);
    check(value?.ticks >= EXPECTED_TICKS / 3,
        `${what}: an interval timer keeps firing near its interval (${EXPECTED_TICKS} expected)`, value);
    check(value?.fetched === true, `${what}: a fetch of the page's own file completes`, value);
}

// Started hidden: the page loads and runs without ever being shown.
{
    const { report } = await runProgram({
        args: ["--hidden"],
        probeScript: probe(`${measurement} return await measure();`),
        until: (report) => new URL(report.url).pathname === "/index.html",
    });
    check(report.error === undefined, "started hidden: the page's load finishes and the probe runs", report.error);
    checkRunning("started hidden", report.value);
}

// Shown, then closed: the page sees the window go, measures, and reloads to report what it saw.
{
    const display = await Display.open();
    let closing = null;
    const { reports, report } = await runProgram({
        probeScript: probe(`${measurement}
          const noted = sessionStorage.getItem("velmor-test-hidden");
          if (noted) return { phase: "closed", ...JSON.parse(noted) };
          (async () => {
            const deadline = performance.now() + 30000;
            while (performance.now() < deadline && await shell.invoke("plugin:window|is_visible", { label: "main" })) {}
            sessionStorage.setItem("velmor-test-hidden", JSON.stringify(await measure()));
            location.reload();
          })();
          return { phase: "shown", hidden: document.hidden };
        `),
        until: (report) => {
            if (report.value?.phase === "shown" && closing === null) {
                closing = display.find("Velmor").then((window) => window && display.requestClose(window).then(() => window));
            }
            return report.value?.phase === "closed";
        },
    });
    const window = await closing;
    display.close();
    check(window !== 0, "the main window is on the display");
    check(reports[0]?.value?.phase === "shown" && reports[0].value.hidden === false,
        "shown: the page is visible before the close request", reports[0]);
    checkRunning("closed to the tray", report.value);
}

finish();
