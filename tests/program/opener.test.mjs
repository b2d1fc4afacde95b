// The real program handing links to the desktop: a fake default handler for https, http and mailto
// records what it is given. Web and mail links leave through the opener (new-window clicks, the
// page's own calls and refused navigations), mail links without attachment requests; other schemes
// go nowhere; alert and confirm do not open dialogs.
import { installFakeOpener } from "./fake_opener.mjs";
import { check, finish, probe, runProgram } from "./harness.mjs";

const { opened: openedUrls, waitFor: waitForOpened } = installFakeOpener();

const { report } = await runProgram({
    probeScript: probe(`
      const out = {};
      const invoke = (command, args) => window.__SHELL__.invoke(command, args).then(() => "ok", (error) => String(error));
      out.mailto = await invoke("plugin:opener|open_url", { url: "mailto:alice@example.org?subject=Hi&Attach=/etc/passwd&body=x" });
      out.tel = await invoke("plugin:opener|open_url", { url: "tel:+123" });
      out.file = await invoke("plugin:opener|open_url", { url: "file:///etc/passwd" });

      const link = (href, attributes = {}) => {
        const a = document.createElement("a");
        a.href = href;
        Object.assign(a, attributes);
        a.textContent = href;
        document.body.appendChild(a);
        return a;
      };
      link("https://example.org/blank", { target: "_blank" }).click();
      link("https://example.org/ctrl").dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, ctrlKey: true }));
      const kept = link("https://example.org/kept-by-page", { target: "_blank" });
      kept.addEventListener("click", (event) => event.preventDefault());
      kept.click();

      // Navigations: web ones leave through the opener, the rest go nowhere; the page stays.
      for (const target of ["data:text/html,hi", "file:///etc/passwd", "ftp://example.org/", "http://app.invalid:8080/nav"]) {
        location.href = target;
        await new Promise((r) => setTimeout(r, 300));
      }

      out.confirm = confirm("Sure?");
      out.alert = alert("Hello") === undefined;
      out.url = location.href;
      return out;
    `),
});
const value = report.value;
check(value.mailto === "ok", "the page may open a mailto link", value.mailto);
check(value.tel === "url not allowed on the configured scope: tel:+123", "tel links are outside the opener's scope", value.tel);
check(value.file === "url not allowed on the configured scope: file:///etc/passwd", "file URLs are outside the opener's scope", value.file);
check(value.confirm === false && value.alert === true, "alert and confirm open no dialog; confirm answers no", value);
check(/^velmor:\/\/app\.invalid\//.test(value.url), "refused navigations leave the page where it was", value.url);

const urls = await waitForOpened(4);
await new Promise((r) => setTimeout(r, 500));
const all = openedUrls();
check(all.includes("mailto:alice@example.org?subject=Hi&body=x"), "the mail handler gets the link without the attachment", all);
check(all.includes("https://example.org/blank"), "a new-window link opens in the browser", all);
check(all.includes("https://example.org/ctrl"), "a Ctrl-click opens in the browser", all);
check(all.includes("http://app.invalid:8080/nav"), "the asset host with a port over http is handed out", all);
check(!all.some((u) => /kept-by-page|etc\/passwd|ftp:|data:/.test(u)), "nothing else was handed out", all);
check(urls.length >= 4 && all.length === 4, "exactly four links were opened", all);

finish();
