// The real program's settings, every pane, photographed in English and Arabic, dark and light
// (program-screenshots/settings-<pane>-<en|ar>-<vault|daylight>.png in the build tree): a new
// account signs up, names itself and opens Settings; each look is one load of the page, in which
// the probe opens the panes one after another in the navigation's order.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { requiredEnv, startLocalService, useBuildTreeService } from "./local_service.mjs";
import { check, finish, program, startProgram } from "./harness.mjs";
import { probeHelpers } from "./probe_helpers.mjs";
import { followProbe, probeMarks } from "./probe_steps.mjs";

const apiBase = useBuildTreeService(program);
// The shell's settings button is found by its title, which is translated.
const texts = readFileSync(join(requiredEnv("VELMOR_SOURCE_DIR"), "ui/src/i18n/texts-ar.ts"), "utf8");
const ARABIC_SETTINGS = /^\s*Settings: "([^"]+)",$/m.exec(texts)?.[1];
if (!ARABIC_SETTINGS) throw new Error("no Arabic text for Settings");
const LOOKS = [["en", "vault"], ["en", "daylight"], ["ar", "vault"], ["ar", "daylight"]];
// The navigation's rows below the own card, in their order.
const PANES = ["account", "devices", "privacy", "people", "lock", "notifications", "storage", "appearance", "business", "emoji"];

const probeScript = `${probeHelpers({ apiBase, email: "dina@example.test" })}${probeMarks}
  const looks = ${JSON.stringify(LOOKS)};
  const panes = ${JSON.stringify(PANES)};
  const nextLook = (at) => {
    localStorage.setItem("probe-look", String(at));
    localStorage.setItem("tw-appearance", JSON.stringify({ lang: looks[at][0], theme: looks[at][1] }));
    setTimeout(() => location.reload(), 300);
  };
  /** The rows of the section lists: between the status row's list and the list that ends with Help. */
  const sectionRows = () => {
    const lists = [...document.querySelectorAll(".tw-settings-nav > .tw-settings-nav-list")];
    return lists.slice(1, -1).flatMap((list) => [...list.querySelectorAll("button.tw-settings-nav-row")]);
  };
  /** Opens a pane by its navigation button and lets its content settle. */
  const openPane = async (row) => {
    row.click();
    await until(() => row.getAttribute("aria-current") === "page" && document.querySelector(".tw-settings-pane-title"), "a pane");
    await sleep(900);
  };
  if (onStart && stage() === null) {
    await signUpByCode("dina");
    return { stage: "signing-up" };
  }
  if (onChats && stage() === "signed-up") {
    await nameYourself("Dina");
    stage("looks");
    nextLook(0);
    return { stage: "named" };
  }
  if (onChats && stage() === "looks") {
    const at = Number(localStorage.getItem("probe-look"));
    const look = looks[at].join("-");
    await until(() => document.querySelector(".tw-shell"), "the chats");
    const settingsLabel = looks[at][0] === "ar" ? ${JSON.stringify(ARABIC_SETTINGS)} : "Settings";
    (await until(() => [...document.querySelectorAll("button")].find((b) => b.title === settingsLabel), "the settings button")).click();
    await until(() => document.querySelector(".tw-settings .tw-settings-me"), "the settings");
    await openPane(document.querySelector(".tw-settings-me"));
    await shot("settings-profile-" + look);
    const rows = sectionRows();
    const listed = rows.length;
    for (const [index, pane] of panes.entries()) {
      if (!rows[index]) break;
      await openPane(rows[index]);
      await shot("settings-" + pane + "-" + look);
    }
    const seen = { lang: document.documentElement.lang, dir: document.documentElement.dir, listed };
    if (at + 1 < looks.length) nextLook(at + 1);
    else stage("done");
    return { stage: "look-" + at, ...seen };
  }
  return { stage: "elsewhere", path: location.pathname, stored: stage() };
`;

const service = await startLocalService();
const reports = [];
let started;
const { shots, reported, stop } = followProbe({ service, reports, context: () => started?.output.slice(-4000) ?? "" });
try {
    await service.control("POST", "/test/pow", { difficulty: 8 });
    started = startProgram({ probeScript, onReport: (report) => reports.push(report) });
    await reported("named");
    for (const [at, [lang]] of LOOKS.entries()) {
        const seen = await reported(`look-${at}`);
        check(seen.lang === lang && seen.dir === (lang === "ar" ? "rtl" : "ltr"), `the settings in ${LOOKS[at].join(" ")} are laid out for the language`, seen);
        check(seen.listed === PANES.length, `every section is listed (${LOOKS[at].join(" ")})`, seen);
    }
    const taken = await Promise.all([...shots.values()]);
    check(taken.length === LOOKS.length * (PANES.length + 1) && taken.every(Boolean), "every pane is photographed in every look", [...shots.keys()]);
} finally {
    started?.child.kill("SIGTERM");
    await stop();
    await service.stop();
}
finish();
