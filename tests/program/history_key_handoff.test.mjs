// Two real program instances, each in a desktop session of its own, against the local service: A signs
// up, saves its recovery key as a file twice, is signed out by the service, signs in again and opens
// its messages with that key; B then signs in to the same account and gets the history key from A by
// the hand-off, the same code shown on both screens. Each page is driven by its probe, and asks for
// screenshots of its window at the steps worth seeing (written to program-screenshots/ in the build tree)
// by a request the service logs, since the page's console output reaches this test late.
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { useDownloadFolder } from "./download_folder.mjs";
import { startLocalService, useBuildTreeService } from "./local_service.mjs";
import { check, eachLine, finish, program, screenshot } from "./harness.mjs";
import { probeHelpers } from "./probe_helpers.mjs";

const sourceDir = process.env.VELMOR_SOURCE_DIR;
if (!sourceDir) throw new Error("run this through ctest");
const apiBase = useBuildTreeService(program);

const { control, stop: stopService } = await startLocalService();
await control("POST", "/test/pow", { difficulty: 8 });

const downloads = useDownloadFolder();

const EMAIL = "dana@example.test";

// What both probes use: the shared helpers, and screenshots of the window at the steps worth seeing.
const HELPERS = `${probeHelpers({ apiBase, email: EMAIL })}
  // The test finds this request in the service's log and takes a picture of the window; the page holds still.
  const shot = async (name) => {
    await document.fonts.ready;
    await control("GET", "/v1/probe-shot/" + name).catch(() => undefined);
    await sleep(1500);
  };
  // After the hand-off, the chats page once in each language and palette, one load each; false once done.
  const LOOKS = [["en", "vault"], ["en", "daylight"], ["ar", "vault"], ["ar", "daylight"]];
  const showLooks = async (who) => {
    const at = Number(localStorage.getItem("probe-look") ?? "-1");
    if (at >= 0) {
      await until(() => document.querySelector(".tw-signed-in"), "the chats");
      await sleep(500);
      await shot(who + "-chats-" + LOOKS[at].join("-"));
    }
    if (at + 1 === LOOKS.length) {
      localStorage.removeItem("tw-appearance");
      return false;
    }
    const [lang, theme] = LOOKS[at + 1];
    localStorage.setItem("probe-look", String(at + 1));
    localStorage.setItem("tw-appearance", JSON.stringify({ lang, theme }));
    setTimeout(() => location.reload(), 300);
    return true;
  };
`;

const probeA = `${HELPERS}
  if (onStart && stage() === null) {
    await signInByCode();
    type(await field("Username"), "dana");
    (await button("Continue")).click();
    const key = (await until(() => document.querySelector(".tw-recovery-key"), "the recovery key")).textContent;
    localStorage.setItem("probe-key", key);
    await shot("a-recovery-key");
    (await button("Save as file")).click();
    await sleep(1500);
    (await button("Save as file")).click();
    await sleep(1500);
    stage("signed-up");
    (await button("Continue")).click();
    return { stage: "signed-up", key };
  }
  if (onChats && stage() === "signed-up") {
    await until(() => document.querySelector(".tw-name-form"), "the name form");
    type(await field("First name"), "Dana");
    (await button("Continue")).click();
    await until(() => document.querySelector(".tw-shell"), "the chats");
    stage("waiting-for-sign-out");
    return { stage: "chats" };
  }
  if (onStart && stage() === "waiting-for-sign-out") {
    await signInByCode();
    await until(() => byText("h1", "Open your messages"), "the unlock step");
    type(await field("Recovery key"), localStorage.getItem("probe-key").toLowerCase().replaceAll("-", " "));
    stage("signed-in-again");
    (await button("Use recovery key")).click();
    return { stage: "unlocking" };
  }
  if (onChats && stage() === "signed-in-again") {
    await until(() => document.querySelector(".tw-signed-in"), "the signed-in frame");
    await sleep(500);
    const oldChats = document.querySelectorAll(".tw-old-chats").length;
    stage("answering");
    console.log("VELMOR-A-READY " + JSON.stringify({ oldChats }));
    (await button("Give it my messages")).click();
    const code = (await until(() => document.querySelector(".tw-new-login .tw-handoff-code"), "the code on A")).textContent;
    await shot("a-code");
    (await button("Yes, same code")).click();
    await until(() => !document.querySelector(".tw-new-login"), "the prompt to close");
    stage("looks");
    await showLooks("a");
    return { stage: "handed", code, oldChats };
  }
  if (onChats && stage() === "looks") return { stage: (await showLooks("a")) ? "looking" : "looked" };
  return { stage: "elsewhere", path: location.pathname, stored: stage() };
`;

const probeB = `${HELPERS}
  if (onStart && stage() === null) {
    await signInByCode();
    await until(() => byText("h1", "Open your messages"), "the unlock step");
    const code = (await until(() => document.querySelector(".tw-unlock .tw-handoff-code"), "the code on B")).textContent;
    localStorage.setItem("probe-code", code);
    await shot("b-code");
    stage("confirmed");
    (await button("Yes, same code")).click();
    return { stage: "confirmed", code };
  }
  if (onChats && stage() === "confirmed") {
    await until(() => document.querySelector(".tw-signed-in"), "the signed-in frame");
    await sleep(500);
    const oldChats = document.querySelectorAll(".tw-old-chats").length;
    stage("looks");
    await showLooks("b");
    return { stage: "chats", code: localStorage.getItem("probe-code"), oldChats };
  }
  if (onChats && stage() === "looks") return { stage: (await showLooks("b")) ? "looking" : "looked" };
  return { stage: "elsewhere", path: location.pathname, stored: stage() };
`;

// Starts one instance; `session` runs it in a desktop session of its own, which names its display
// first. Resolves reports one by one.
function startInstance(name, probeScript, session) {
  const dir = mkdtempSync(join(tmpdir(), `velmor-${name}-`));
  const scriptPath = join(dir, "probe.js");
  writeFileSync(scriptPath, probeScript);
  const namingDisplay = ["sh", "-c", 'echo "VELMOR-DISPLAY $DISPLAY $XAUTHORITY"; exec "$0"', program];
  const [command, args] = session ? [join(sourceDir, "scripts/with-session.sh"), namingDisplay] : [program, []];
  const child = spawn(command, args, {
    env: { ...process.env, VELMOR_IN_SESSION: session ? "" : process.env.VELMOR_IN_SESSION, VELMOR_TEST_CONSOLE: "1", VELMOR_TEST_SCRIPT: scriptPath },
    stdio: ["ignore", "pipe", "pipe"],
    detached: true,
  });
  const instance = { name, output: "", reports: [], waiters: [] };
  instance.display = session ? null : { DISPLAY: process.env.DISPLAY, XAUTHORITY: process.env.XAUTHORITY };
  child.stdout.on("data", (chunk) => (instance.output += chunk));
  eachLine(child.stdout, (line) => {
    const named = /VELMOR-DISPLAY (\S+) (\S*)/.exec(line);
    if (named) instance.display = { DISPLAY: named[1], XAUTHORITY: named[2] };
    const at = line.indexOf("VELMOR-PROBE ");
    if (at < 0) return;
    instance.reports.push(JSON.parse(line.slice(at + "VELMOR-PROBE ".length)));
    for (const waiter of instance.waiters.splice(0)) waiter();
  });
  child.stderr.on("data", (chunk) => (instance.output += chunk));
  instance.stop = () => {
    try {
      process.kill(-child.pid, "SIGTERM");
    } catch {
      // already gone
    }
  };
  instance.report = async (want, timeoutMs) => {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const found = instance.reports.find((report) => report.value?.stage === want || report.error);
      if (found?.error) throw new Error(`${name}: ${found.error}\n${instance.output.slice(-3000)}`);
      if (found) return found.value;
      if (Date.now() > deadline) throw new Error(`${name}: no "${want}" report; reports ${JSON.stringify(instance.reports)}\n${instance.output.slice(-3000)}`);
      await new Promise((resolve) => {
        instance.waiters.push(resolve);
        setTimeout(resolve, 500);
      });
    }
  };
  return instance;
}

const instances = [];
// Screenshots the probes ask for, each named "<instance>-<step>".
const shots = new Map();
let watching = true;
const watchingShots = (async () => {
  const prefix = "/v1/probe-shot/";
  while (watching) {
    for (const { path } of await control("GET", "/test/requests").catch(() => [])) {
      const name = path.startsWith(prefix) ? path.slice(prefix.length) : "";
      if (!name || shots.has(name)) continue;
      const display = instances.find((instance) => name.startsWith(`${instance.name}-`))?.display;
      shots.set(name, display ? screenshot(`handoff-${name}`, display) : Promise.resolve(false));
    }
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
})();
try {
  const a = startInstance("a", probeA, false);
  instances.push(a);
  const signedUp = await a.report("signed-up", 90000);
  check(/^([0-9A-Z]{4}-){7}[0-9A-Z]{4}$/.test(signedUp.key), "A signed up and was shown its recovery key", signedUp);
  await a.report("chats", 60000);

  const saved = join(downloads, "Velmor-recovery-key.txt");
  const savedAgain = join(downloads, "Velmor-recovery-key (2).txt");
  const lines = `Velmor recovery key\n\n${signedUp.key}\n`;
  check(existsSync(saved) && readFileSync(saved, "utf8") === lines, "Save as file put the key in the download folder", existsSync(saved) && readFileSync(saved, "utf8"));
  check(existsSync(savedAgain) && readFileSync(savedAgain, "utf8") === lines, "a second save went beside it as (2)");

  // The service ends A's session; A's page finds out at its next read of the session list.
  const me = await control("POST", "/test/sessions/access-token", { username: "dana" });
  await control("POST", "/test/sessions/revoke", { userId: await whoIs(me.accessToken) });
  await a.report("unlocking", 90000);

  const b = startInstance("b", probeB, true);
  instances.push(b);
  const [handed, confirmed] = await Promise.all([a.report("handed", 150000), b.report("confirmed", 150000)]);
  const arrived = await b.report("chats", 60000);
  check(handed.oldChats === 0, "A opened its messages with the recovery key (no old-chats prompt)", handed);
  check(/^\d{3} \d{3}$/.test(handed.code) && handed.code === confirmed.code, "the same code stood on both screens", { a: handed.code, b: confirmed.code });
  check(arrived.oldChats === 0, "B holds the history key after the hand-off", arrived);
  await Promise.all([a.report("looked", 90000), b.report("looked", 90000)]);
  const taken = await Promise.all(shots.values());
  check(taken.length === 11 && taken.every(Boolean), "screenshots of both windows were taken", [...shots.keys()]);
} finally {
  watching = false;
  await watchingShots.catch(() => undefined);
  for (const instance of instances) instance.stop();
  stopService();
}
finish();

async function whoIs(accessToken) {
  const { request } = await import("node:https");
  const ca = readFileSync(process.env.VELMOR_DEV_CA_CERT);
  return new Promise((resolve, reject) => {
    const sent = request(new URL("/v1/accounts/me", apiBase), { ca, headers: { Authorization: `Bearer ${accessToken}` } }, (response) => {
      let text = "";
      response.on("data", (chunk) => (text += chunk));
      response.on("end", () => resolve(JSON.parse(text).id));
    });
    sent.on("error", reject);
    sent.end();
  });
}
