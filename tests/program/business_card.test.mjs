// A business card in the real program against the local service: the open-state rule of the web
// client, run in the program's WebKitGTK page and in Chromium over the same cards and instants (time
// zones with summer time, +5:45, midnight, a period over midnight), gives the same answers in both;
// a new account opens the chat with a business peer (signed in from a client of the engine page)
// and sees its "About" region and, while closed, the away note; the window is photographed.
import { existsSync } from "node:fs";
import { delimiter, join } from "node:path";
import { pathToFileURL } from "node:url";
import { sendFromChromium } from "./engine_sender.mjs";
import { startLocalService, useBuildTreeService } from "./local_service.mjs";
import { check, clientModuleScript, finish, program, screenshot, startProgram } from "./harness.mjs";
import { probeHelpers } from "./probe_helpers.mjs";

const sourceDir = process.env.VELMOR_SOURCE_DIR;
if (!sourceDir) throw new Error("run this through ctest");
const apiBase = useBuildTreeService(program);
const uiModule = (path) => import(pathToFileURL(join(sourceDir, "ui/node_modules", path)).href);

const BERLIN = {
    hours: [
        { day: 1, open: "09:00", close: "12:00" },
        { day: 1, open: "14:00", close: "18:00" },
    ],
    timezone: "Europe/Berlin",
};
const CARDS = {
    berlin: BERLIN,
    berlinAndFriday: { ...BERLIN, hours: [...BERLIN.hours, { day: 5, open: "08:00", close: "12:00" }] },
    overnight: { hours: [{ day: 5, open: "22:00", close: "02:00" }], timezone: "Europe/Berlin" },
    kathmandu: { hours: [{ day: 1, open: "09:00", close: "17:45" }], timezone: "Asia/Kathmandu" },
};
// Monday 28 December 2026 at 10:00, 12:30 and 19:00 in Berlin; just after midnight there; the spring
// and autumn changes of 2026 on either side; Kathmandu's opening and closing minutes; a Friday night.
const INSTANTS = [
    "2026-12-28T09:00:00Z", "2026-12-28T11:30:00Z", "2026-12-28T18:00:00Z", "2026-12-27T23:00:30Z",
    "2026-03-29T00:59:00Z", "2026-03-29T01:00:00Z", "2026-10-25T00:30:00Z", "2026-10-25T01:30:00Z",
    "2026-12-28T03:14:00Z", "2026-12-28T03:15:00Z", "2026-12-28T11:59:00Z", "2026-12-28T12:00:00Z",
    "2027-01-01T21:30:00Z",
];

// The web client's own open-state module as script text, then its answers for every card and instant.
const OPEN_STATES = `${await clientModuleScript("ui/src/business/open-state.ts", "openStateModule")}
  const openStates = () => ${JSON.stringify(INSTANTS)}.flatMap((at) =>
    Object.entries(${JSON.stringify(CARDS)}).map(([card, value]) => ({
      at, card,
      local: openStateModule.localDayMinutes(new Date(at), value.timezone),
      state: openStateModule.openState(value, new Date(at)),
    })));
`;

function chromiumPath() {
    if (process.env.VELMOR_CHROMIUM) return process.env.VELMOR_CHROMIUM;
    const found = (process.env.PATH ?? "").split(delimiter).map((dir) => join(dir, "chromium")).find(existsSync);
    if (!found) throw new Error("no Chromium found: install Debian's chromium or set VELMOR_CHROMIUM");
    return found;
}

async function inChromium() {
    const { chromium } = await uiModule("playwright-core/index.mjs");
    const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, chromiumSandbox: process.getuid?.() !== 0 });
    try {
        const page = await browser.newPage();
        return await page.evaluate(`(() => { ${OPEN_STATES} return openStates(); })()`);
    } finally {
        await browser.close();
    }
}

// The shell hands the probe's value over with its keys sorted: compare in that form.
const sortedJson = (value) =>
    JSON.stringify(value, (_, inner) =>
        inner && typeof inner === "object" && !Array.isArray(inner) ? Object.fromEntries(Object.entries(inner).sort(([a], [b]) => (a < b ? -1 : 1))) : inner);

const PEER = { username: "bakery", card: { ...BERLIN, address: "Unter den Linden 5, Berlin", intro: "Fresh bread every morning.", greeting: "Hello! What would you like?", away: "We answer once we open." } };

const probeScript = `${probeHelpers({ apiBase, email: "sam@example.test" })}
  ${OPEN_STATES}
  if (onStart && stage() === null) {
    await signUpByCode("sam");
    return { stage: "signing-up" };
  }
  if (onChats && stage() === "signed-up") {
    await nameYourself("Sam");
    stage("opening");
    location.hash = "#with=${PEER.username}";
    const asMe = await until(() => [...document.querySelectorAll('[role="dialog"] button')].find((node) => node.textContent.includes("As me")), "the start-as choice");
    asMe.click();
    const about = await until(() => document.querySelector(".tw-business-about"), "the About region");
    await document.fonts.ready;
    await sleep(800);
    const state = openStateModule.openState(${JSON.stringify(BERLIN)}, new Date());
    return {
      stage: "about",
      label: about.getAttribute("aria-label"),
      text: about.innerText,
      badge: about.querySelector(".tw-business-head > :not(.tw-business-name) bdi")?.textContent ?? null,
      away: document.querySelector(".tw-business-away")?.textContent ?? null,
      state,
      openStates: openStates(),
    };
  }
  return { stage: "elsewhere", path: location.pathname, stored: stage() };
`;

const { control, stop: stopService } = await startLocalService();
try {
    await control("POST", "/test/pow", { difficulty: 8 });
    const { user, session } = await control("POST", "/test/accounts", { username: PEER.username });
    await control("POST", "/test/business", { userId: user.id, card: PEER.card });
    await sendFromChromium({ tokens: { userId: user.id, ...session } });

    const seen = await new Promise((resolve, reject) => {
        const started = startProgram({
            probeScript,
            onReport: async (report) => {
                if (report.error || report.value?.stage === "about") {
                    clearTimeout(timer);
                    const shot = "business-about";
                    const taken = report.error ? false : await screenshot(shot);
                    started.child.kill("SIGTERM");
                    resolve({ report, taken, shot });
                }
            },
        });
        const timer = setTimeout(() => {
            started.child.kill("SIGKILL");
            reject(new Error(`no About region within 150 s; output:\n${started.output}`));
        }, 150_000);
        started.child.on("exit", (code, signal) => reject(new Error(`the program ended (${signal ?? code}); output:\n${started.output}`)));
    });
    const value = seen.report.value ?? {};
    check(value.label === `About @${PEER.username}`, "the chat shows the region About @bakery", seen.report);
    check(value.text?.includes(PEER.card.intro) && value.text.includes(PEER.card.greeting), "with the intro and the greeting", value.text);
    const { state } = value;
    const expectedBadge = state?.open ? `Open now · until ${state.until}` : `Closed · opens ${["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"][state?.next?.day]} ${state?.next?.at}`;
    check(value.badge === expectedBadge, "the badge says what the open state says at that moment", { badge: value.badge, state });
    check(value.away === (state?.open ? null : `Away · ${PEER.card.away}`), "the away note stands exactly while closed", value.away);
    check(seen.taken, "the window with the About region was photographed", seen.shot);

    const webkit = value.openStates;
    const chromium = await inChromium();
    check(sortedJson(webkit) === sortedJson(chromium), "WebKitGTK and Chromium give the same open states and local times", { webkit, chromium });
    const answer = (at, card) => webkit?.find((entry) => entry.at === at && entry.card === card);
    for (const [at, card, field, expected] of [
        ["2026-12-28T09:00:00Z", "berlin", "state", { open: true, until: "12:00" }],
        ["2026-12-28T11:30:00Z", "berlin", "state", { open: false, next: { day: 1, at: "14:00" } }],
        ["2026-12-28T18:00:00Z", "berlin", "state", { open: false, next: { day: 1, at: "09:00" } }],
        ["2026-12-28T18:00:00Z", "berlinAndFriday", "state", { open: false, next: { day: 5, at: "08:00" } }],
        ["2026-12-27T23:00:30Z", "berlin", "local", { day: 1, minutes: 0 }],
        ["2026-03-29T00:59:00Z", "berlin", "local", { day: 0, minutes: 119 }],
        ["2026-03-29T01:00:00Z", "berlin", "local", { day: 0, minutes: 180 }],
        ["2026-10-25T00:30:00Z", "berlin", "local", { day: 0, minutes: 150 }],
        ["2026-10-25T01:30:00Z", "berlin", "local", { day: 0, minutes: 150 }],
        ["2026-12-28T03:14:00Z", "kathmandu", "state", { open: false, next: { day: 1, at: "09:00" } }],
        ["2026-12-28T03:15:00Z", "kathmandu", "state", { open: true, until: "17:45" }],
        ["2026-12-28T12:00:00Z", "kathmandu", "state", { open: false, next: { day: 1, at: "09:00" } }],
        ["2027-01-01T21:30:00Z", "overnight", "state", { open: false, next: { day: 5, at: "22:00" } }],
    ]) {
        const got = answer(at, card)?.[field];
        check(sortedJson(got) === sortedJson(expected), `${card} at ${at}: ${field}`, got);
    }
} finally {
    await stopService();
}
finish();
