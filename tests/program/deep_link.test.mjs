// The real program and later launches of it: "tarnwick" links from a second launch move the running
// window to the chats page with the fragment, names that break the rule do not; a first launch with
// a link starts on its start page; the scheme handler and the start-at-login entry are written where
// the XDG rules put them.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { check, finish, probe, program, startProgram } from "./harness.mjs";

const configHome = process.env.XDG_CONFIG_HOME;
const dataHome = process.env.XDG_DATA_HOME;
if (!configHome || !dataHome) throw new Error("run this in a session with XDG directories (ctest does)");

// The page reports its address as the navigation asked for it (the chats page may drop the
// fragment once it has read it) and whatever the extra probe code returns. A navigation that only
// changes the fragment loads nothing: the page notes its hashchange and reloads to report it.
function pageProbe(extra = "return null;") {
    return probe(`
      const extra = async () => { ${extra} };
      window.addEventListener("hashchange", async (event) => {
        sessionStorage.setItem("velmor-test-hashchange", JSON.stringify({ requested: event.newURL, extra: await extra() }));
        location.reload();
      });
      const noted = sessionStorage.getItem("velmor-test-hashchange");
      if (noted) {
        sessionStorage.removeItem("velmor-test-hashchange");
        return { ...JSON.parse(noted), sameDocument: true };
      }
      const navigation = performance.getEntriesByType("navigation")[0];
      return { requested: navigation ? navigation.name : null, extra: await extra() };
    `);
}

// The program with a probe; reports collect as they come.
class Running {
    constructor(args, probeScript) {
        this.reports = [];
        this.started = startProgram({
            probeScript,
            args,
            onReport: (report) => this.reports.push(report),
        });
        this.child = this.started.child;
        this.exit = new Promise((resolve) => this.child.on("exit", (code, signal) => resolve({ code, signal })));
    }

    get output() {
        return this.started.output;
    }

    async waitFor(predicate, what, timeoutMs = 30000) {
        const deadline = Date.now() + timeoutMs;
        while (Date.now() < deadline) {
            const found = this.reports.find(predicate);
            if (found) return found;
            await new Promise((resolve) => setTimeout(resolve, 50));
        }
        throw new Error(`no report ${what} within ${timeoutMs} ms; output:\n${this.output}`);
    }

    async stop() {
        this.child.kill("SIGTERM");
        await this.exit;
    }
}

// A later launch: it must hand over and end by itself.
async function laterLaunch(args) {
    const child = spawn(program, args, { stdio: "ignore" });
    const timer = setTimeout(() => child.kill("SIGKILL"), 20000);
    const code = await new Promise((resolve) => child.on("exit", (exitCode) => resolve(exitCode)));
    clearTimeout(timer);
    return code;
}

const onStartPage = (report) => /\/(index\.html)?$/.test(new URL(report.url).pathname);
const isChatsWith = (name) => (report) => report.value.requested === `velmor://app.invalid/chats/#with=${name}`;

// A first launch with a link: the plug-in keeps it as the current link, the page stays on its start.
// The page cannot fake a link by emitting the plug-in's event itself.
{
    const first = new Running(["tarnwick://bob"], pageProbe(`
      if (!sessionStorage.getItem("velmor-test-emitted")) {
        sessionStorage.setItem("velmor-test-emitted", "1");
        await window.__SHELL__.invoke("plugin:event|emit", { event: "deep-link://new-url", payload: ["tarnwick://mallory"] });
      }
      return await window.__SHELL__.invoke("plugin:deep-link|get_current");`));
    const report = await first.waitFor(() => true, "from the first page");
    check(onStartPage(report), "a first launch with a link opens the start page", report.url);
    check(JSON.stringify(report.value.extra) === JSON.stringify(["tarnwick://bob"]), "the link is the current link", report.value.extra);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    check(first.reports.length === 1, "a deep-link event the page emits navigates nowhere", first.reports.map((r) => r.url));
    await first.stop();
}

// The handler entry and the user's default for the scheme.
{
    const entry = join(dataHome, "applications", "Velmor.desktop");
    const text = existsSync(entry) ? readFileSync(entry, "utf8") : "";
    check(text.includes(`\nExec=${program} %u\n`), "the handler entry launches this program with the link", text);
    check(/\nMimeType=x-scheme-handler\/tarnwick;\n/.test(text), "the handler entry handles the tarnwick scheme", text);
    const mimeapps = join(configHome, "mimeapps.list");
    const defaults = existsSync(mimeapps) ? readFileSync(mimeapps, "utf8") : "";
    check(/\[Default Applications\][^[]*\nx-scheme-handler\/tarnwick=Velmor\.desktop;/.test(defaults),
        "mimeapps.list names the entry as the scheme's default", defaults);
}

// Later launches while the program runs hidden.
{
    const running = new Running(["--hidden"], pageProbe(`return await window.__SHELL__.invoke("plugin:window|is_visible", { label: "main" });`));
    const start = await running.waitFor(() => true, "from the first page");
    check(start.value.extra === false, "the hidden start has no visible window", start.value);

    for (const link of ["tarnwick://al%20ice", "tarnwick://alice.smith", "tarnwick://al", "https://example.org/"]) {
        check((await laterLaunch([link])) === 0, `a later launch with ${link} ends with 0`);
    }
    // Time for a load the links above might have started to finish and be reported.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    check((await laterLaunch(["tarnwick://@@alice/"])) === 0, "a later launch with a link ends with 0");
    const chats = await running.waitFor(isChatsWith("alice"), "from the chats page");
    check(chats.value.extra === true, "the link brought the window forward", chats.value);
    // The link arrives twice (the plug-in's event and the walk over the arguments), and again with a
    // later launch: the second navigation finds the address shown and leaves the document alone.
    check((await laterLaunch(["tarnwick://alice"])) === 0, "a later launch with the same link ends with 0");
    await new Promise((resolve) => setTimeout(resolve, 2500));
    check(running.reports.filter(isChatsWith("alice")).length === 1, "the chats page is loaded once, never again",
        running.reports.map((r) => r.value.requested));
    check(!running.reports.some((r) => /al%20ice|alice\.smith|#with=al$|example\.org/.test(r.value.requested || "")),
        "names that break the rule and other schemes navigate nowhere", running.reports.map((r) => r.value.requested));

    // A link that is not the only argument is still taken, from the walk over the arguments.
    check((await laterLaunch(["--hidden", "tarnwick:carol"])) === 0, "a later launch with --hidden and a link ends with 0");
    const carol = await running.waitFor(isChatsWith("carol"), "for carol");
    check(carol.value.extra === true, "--hidden in a later launch does not hide the window", carol.value);
    check(carol.value.sameDocument === true, "on the chats page a link changes only the fragment", carol.value);

    await running.stop();
}

// The start-at-login entry, switched on and off by the page. An entry the desktop's session
// settings switched off counts as off, and enabling it again writes it afresh.
{
    const autostart = join(configHome, "autostart", "Velmor.desktop");
    mkdirSync(join(configHome, "autostart"), { recursive: true });
    writeFileSync(autostart, `[Desktop Entry]\nType=Application\nName=Velmor\nExec=${program} --hidden\nHidden=true\nX-GNOME-Autostart-enabled=false\n`);
    const on = new Running([], pageProbe(`
      const before = await window.__SHELL__.invoke("plugin:autostart|is_enabled");
      await window.__SHELL__.invoke("plugin:autostart|enable");
      return { before, after: await window.__SHELL__.invoke("plugin:autostart|is_enabled") };`));
    const enabled = await on.waitFor(() => true, "after enable");
    await on.stop();
    check(enabled.value.extra?.before === false, "a switched-off entry is not reported enabled", enabled.value);
    check(enabled.value.extra?.after === true, "autostart reports itself enabled", enabled.value);
    const text = existsSync(autostart) ? readFileSync(autostart, "utf8") : "";
    check(text.includes(`\nExec=${program} --hidden\n`), "the autostart entry starts this program hidden", text);
    check(!/Hidden=|X-GNOME-Autostart-enabled=/.test(text), "enabling drops the keys that switched the entry off", text);

    const off = new Running([], pageProbe(`
      await window.__SHELL__.invoke("plugin:autostart|disable");
      return await window.__SHELL__.invoke("plugin:autostart|is_enabled");`));
    const disabled = await off.waitFor(() => true, "after disable");
    await off.stop();
    check(disabled.value.extra === false && !existsSync(autostart), "disable removes the autostart entry", disabled.value);
}

finish();
