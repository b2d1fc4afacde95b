// The chats page in the real program, hidden in its own session: a message from a client of the engine page
// sets the launcher badge (the LauncherEntry "Update" signal on the session bus) to 1 and opening the chat
// sets it to 0; a later launch with a "tarnwick" link opens that chat, while the chats page is shown and on a
// chats page it loads afresh; a link in the message, confirmed in the open-link dialog, reaches the system's
// opener; the open chat is photographed in English and Arabic, dark and light (program-screenshots/ in the
// build tree); a sign-out from the page removes the keyring token and lands on the start page.
import { spawn } from "node:child_process";
import { newContactOfProgram, sendFromChromium } from "./engine_sender.mjs";
import { startLocalService, useBuildTreeService } from "./local_service.mjs";
import { installFakeOpener } from "./fake_opener.mjs";
import { check, finish, laterLaunch, program, startProgram, within } from "./harness.mjs";
import { probeHelpers } from "./probe_helpers.mjs";
import { followProbe, probeMarks } from "./probe_steps.mjs";

const apiBase = useBuildTreeService(program);

const RECEIVER = { email: "cyd@example.test", username: "cyd" };
const SENDER = "dee";
const LINK = "https://example.org/meet?at=nine";
const LOOKS = [["en", "vault"], ["en", "daylight"], ["ar", "vault"], ["ar", "daylight"]];

// Each step ends in a report; the next load of the page takes the next step. A link while the chats page
// is shown changes only the fragment: the page notes which chat it then shows and reloads to report it.
const probeScript = `${probeHelpers({ apiBase, email: RECEIVER.email })}${probeMarks}
  const row = (name) => [...document.querySelectorAll(".tw-chat-row")].find((found) => found.textContent.includes(name));
  const next = (step, ms = 1500) => { stage(step); setTimeout(() => location.reload(), ms); };
  const looks = ${JSON.stringify(LOOKS)};
  const chatShown = () => until(() => document.querySelector(".tw-chat-view .tw-link"), "the message's link");
  if (onStart && stage() === null) {
    await signInByCode();
    type(await field("Username"), ${JSON.stringify(RECEIVER.username)});
    (await button("Continue")).click();
    await until(() => document.querySelector(".tw-recovery-key"), "the recovery key");
    stage("signed-up");
    (await button("Continue")).click();
    return { stage: "signed-up" };
  }
  if (onChats && stage() === "signed-up") {
    await until(() => document.querySelector(".tw-name-form"), "the name form");
    type(await field("First name"), "Cyd");
    (await button("Continue")).click();
    await until(() => document.querySelector(".tw-shell"), "the chats");
    next("waiting", 500);
    return { stage: "ready" };
  }
  if (onChats && stage() === "waiting") {
    await until(() => row("@${SENDER}"), "the sender's chat");
    // The count stands once the page has read since when this device counts messages as new.
    await until(() => document.title !== "Velmor", "a count in the title");
    next("opening", 3000);
    return { stage: "arrived", title: document.title };
  }
  if (onChats && stage() === "opening") {
    (await until(() => row("@${SENDER}"), "the sender's chat")).click();
    await sleep(500);
    // The settings in the main pane, so that the chat is no longer open when the link comes.
    setTimeout(() => document.querySelector('.tw-shell-side-head button[aria-label="Settings"]').click(), 4000);
    window.addEventListener("hashchange", async () => {
      await sleep(1500);
      localStorage.setItem("probe-open", document.querySelector(".tw-chat-row[aria-current=true]")?.textContent ?? "");
      localStorage.setItem("probe-view", document.querySelector(".tw-shell").dataset.view);
      localStorage.setItem("probe-address", location.href);
      next("linked", 0);
    });
    return { stage: "opened", title: document.title, open: document.querySelector(".tw-shell").dataset.open };
  }
  if (onChats && stage() === "linked") {
    await until(() => document.querySelector(".tw-shell"), "the chats");
    // Away from the chats page, so that the next link loads it afresh.
    stage("away");
    setTimeout(() => location.assign("/404"), 500);
    return { stage: "linked", open: localStorage.getItem("probe-open"), view: localStorage.getItem("probe-view"), address: localStorage.getItem("probe-address") };
  }
  if (!onChats && !onStart && stage() === "away") {
    stage("fresh");
    return { stage: "away", path: location.pathname };
  }
  if (onChats && stage() === "fresh") {
    const open = await until(() => document.querySelector(".tw-chat-row[aria-current=true]"), "the linked chat");
    (await chatShown()).click();
    const linkDialog = () => [...document.querySelectorAll('[role="dialog"]')].find((found) => found.textContent.includes("Open this link?"));
    const target = (await until(linkDialog, "the open-link dialog")).textContent;
    (await button("Open")).click();
    await sleep(500);
    localStorage.setItem("probe-look", "0");
    localStorage.setItem("tw-appearance", JSON.stringify({ lang: looks[0][0], theme: looks[0][1] }));
    next("looks", 1000);
    return { stage: "fresh", open: open.textContent, address: location.href, target, dialogGone: !linkDialog() };
  }
  if (onChats && stage() === "looks") {
    const at = Number(localStorage.getItem("probe-look"));
    (await until(() => row("@${SENDER}"), "the sender's chat")).click();
    await chatShown();
    await shot("chats-" + looks[at].join("-"));
    if (at + 1 < looks.length) {
      localStorage.setItem("probe-look", String(at + 1));
      localStorage.setItem("tw-appearance", JSON.stringify({ lang: looks[at + 1][0], theme: looks[at + 1][1] }));
      setTimeout(() => location.reload(), 300);
    } else {
      localStorage.removeItem("tw-appearance");
      stage("signing-out");
      setTimeout(() => window.dispatchEvent(new Event("tw-signed-out")), 500);
    }
    return { stage: "look-" + at, lang: document.documentElement.lang, dir: document.documentElement.dir };
  }
  if (onStart && stage() === "signing-out") {
    return { stage: "signed-out", token: await window.__SHELL__.invoke("token_get"), marker: localStorage.getItem("velmor.signed-in"), title: document.title };
  }
  return { stage: "elsewhere", path: location.pathname, stored: stage() };
`;

/** The counts of the launcher badge's "Update" signals on the session bus, in order. */
function watchLauncherBadge() {
  const child = spawn("dbus-monitor", ["--session", "type='signal',interface='com.canonical.Unity.LauncherEntry',member='Update'"], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  const watch = { child, output: "", counts: () => [...watch.output.matchAll(/string "count"\s+variant\s+int64 (\d+)/g)].map((found) => Number(found[1])) };
  child.stdout.on("data", (chunk) => (watch.output += chunk));
  return watch;
}

const service = await startLocalService();
const badge = watchLauncherBadge();
const opener = installFakeOpener();
const reports = [];
let receiver;
// The pictures the page asks for, and its reports.
const { shots, reported, stop } = followProbe({ service, reports, context: () => receiver.output.slice(-3000) });
try {
  await service.control("POST", "/test/pow", { difficulty: 8 });
  receiver = startProgram({ probeScript, args: ["--hidden"], onReport: (report) => reports.push(report) });
  await reported("ready");
  await within(15000, "the first badge update", async () => badge.counts().length > 0);
  check(badge.counts().at(-1) === 0, "the chats page starts with the launcher badge at 0", badge.counts());

  const { user: dee, session } = await newContactOfProgram(service, SENDER);
  await sendFromChromium({ tokens: { userId: dee.id, ...session }, to: RECEIVER.username, text: `are you there? ${LINK}` });

  const arrived = await reported("arrived");
  await within(15000, "the badge at 1", async () => badge.counts().at(-1) === 1);
  check(arrived.title === "(1) Velmor", 'the title counts the message: "(1) Velmor"', arrived);

  const opened = await reported("opened");
  await within(15000, "the badge at 0", async () => badge.counts().at(-1) === 0);
  check(opened.title === "Velmor", "opening the chat clears the title's count", opened);

  // The page puts the settings in the main pane before the link comes.
  await new Promise((resolve) => setTimeout(resolve, 5000));
  check((await laterLaunch([`tarnwick://${SENDER}`])) === 0, "a later launch with a link ends with 0");
  const linked = await reported("linked");
  check(linked.view === "chat" && linked.open?.includes(`@${SENDER}`), "the link opens the existing chat with that user", linked);
  check(linked.address?.endsWith("/chats/"), "the fragment is taken off the address", linked);

  await reported("away");
  check((await laterLaunch([`tarnwick://${SENDER}`])) === 0, "a later launch with the link again ends with 0");
  const fresh = await reported("fresh");
  check(fresh.open?.includes(`@${SENDER}`) && fresh.address?.endsWith("/chats/"), "a chats page the link loads afresh opens that chat too", fresh);
  check(fresh.target?.includes(LINK) && fresh.dialogGone, "the message's link asks first, naming the address, and Open closes the dialog", fresh);
  const handed = await opener.waitFor(1);
  check(handed.length === 1 && handed[0] === LINK, "the confirmed link reached the system's opener once", handed);

  for (const [at, [lang]] of LOOKS.entries()) {
    const look = await reported(`look-${at}`);
    check(look.lang === lang && look.dir === (lang === "ar" ? "rtl" : "ltr"), `the chats page in look ${LOOKS[at].join("-")}`, look);
  }
  const taken = await Promise.all(shots.values());
  const expected = LOOKS.map((look) => `chats-${look.join("-")}`);
  check(expected.every((name) => shots.has(name)) && taken.every(Boolean), "the window was photographed in each look", [...shots.keys()]);

  const signedOut = await reported("signed-out");
  check(signedOut.token === null, "the sign-out removed the keyring's token", signedOut);
  check(signedOut.marker === null, "and the signed-in marker", signedOut);
  check(badge.counts().at(-1) === 0, "the launcher badge stays at 0 after the sign-out", badge.counts());
} finally {
  await stop();
  receiver?.child.kill("SIGTERM");
  badge.child.kill("SIGTERM");
  service.stop();
}
finish();
