// "Copy link" in the real program's account settings puts the profile link on the system clipboard:
// a new account signs up, opens Settings → Account, and the test clicks the button with the X
// pointer as a user does (a click dispatched by script is no user gesture to the webview); another
// program then pastes the link, and the page says "Link copied.".
import { startLocalService, useBuildTreeService } from "./local_service.mjs";
import { check, finish, program, startProgram, within } from "./harness.mjs";
import { probeHelpers } from "./probe_helpers.mjs";
import { followProbe, probeMarks } from "./probe_steps.mjs";
import { clickInWindow, clipboardText } from "./x_input.mjs";

const apiBase = useBuildTreeService(program);
const USERNAME = "cleo";

const probeScript = `${probeHelpers({ apiBase, email: "cleo@example.test" })}${probeMarks}
  if (onStart && stage() === null) {
    await signUpByCode(${JSON.stringify(USERNAME)});
    return { stage: "signing-up" };
  }
  if (onChats && stage() === "signed-up") {
    await nameYourself("Cleo");
    (await until(() => [...document.querySelectorAll("button")].find((b) => b.title === "Settings"), "the settings button")).click();
    await until(() => document.querySelector(".tw-settings"), "the settings");
    (await until(() => [...document.querySelectorAll(".tw-settings-nav-row")].find((row) => row.querySelector(".tw-settings-nav-label")?.textContent === "Account"), "the Account row")).click();
    const copy = await button("Copy link");
    copy.scrollIntoView({ block: "center" });
    await sleep(500);
    const box = copy.getBoundingClientRect();
    const link = document.querySelector(".tw-settings-mono")?.textContent ?? "";
    // The page goes on after this report: it tells the test when the success line shows.
    void until(() => [...document.querySelectorAll('[role="status"]')].some((line) => line.textContent.includes("Link copied.")), "Link copied.", 60000)
      .then(() => shot("settings-link-copied"))
      .then(() => mark("copied"), () => undefined);
    stage("done");
    return { stage: "ready", link, x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }
  return { stage: "elsewhere", path: location.pathname, stored: stage() };
`;

const service = await startLocalService();
const reports = [];
let started;
const { step, reported, stop } = followProbe({ service, reports, context: () => started?.output.slice(-4000) ?? "" });
try {
    await service.control("POST", "/test/pow", { difficulty: 8 });
    started = startProgram({ probeScript, onReport: (report) => reports.push(report) });
    const ready = await reported("ready");
    check(ready.link.endsWith(`/@${USERNAME}`), "the account pane shows the profile link", ready);
    const before = await clipboardText();
    check(before !== ready.link, "the clipboard does not hold the link yet", before);

    await clickInWindow("Velmor", ready.x, ready.y);
    const pasted = await within(20000, "the link on the clipboard", async () => ((await clipboardText()) === ready.link ? ready.link : undefined)).catch(() => clipboardText());
    check(pasted === ready.link, "another program pastes the profile link after the click", { pasted, link: ready.link });
    const said = await step("copied").then(() => true, () => false);
    check(said, "the page says Link copied.");
} finally {
    started?.child.kill("SIGTERM");
    await stop();
    await service.stop();
}
finish();
