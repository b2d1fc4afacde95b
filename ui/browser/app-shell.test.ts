// The app shell's search panel, dialogs and official channel on the gallery page in Chromium under
// the page security policy, in English and Arabic, dark and light; and the channel's links, which
// open only through the one confirmation and then the shell's opener.
import { describe, expect, it } from "vitest";
import { LOOKS, openWithAppearance } from "./appearance";
import { useGalleryPage } from "./gallery-page";
import { SHOTS } from "./screenshots";

const HOSTILE_LINK = "http://bank.example@xn--pple-43d.example/login?next=%2Fpay";

const gallery = useGalleryPage();

const openerCalls = () => gallery.shell.calls.filter((call) => call.command === "plugin:opener|open_url");

describe("the app shell's panels", () => {
  it.each(LOOKS)("search, dialogs and the official channel in %o", async ({ lang, theme }) => {
    const scenes = [
      ["search", ".tw-search-panel .tw-chat-row"],
      ["search-empty", ".tw-search-status"],
      ["start-as", ".tw-start-choice"],
      ["new-chat", ".tw-pick-list .tw-chat-row"],
      ["forward", ".tw-pick-list .tw-chat-row"],
      ["official-empty", ".tw-official-empty"],
      ["official", ".tw-official .tw-msg"],
    ] as const;
    for (const [scene, ready] of scenes) {
      await openWithAppearance(gallery.page, gallery.origin, `/gallery/?shell=${scene}`, { lang, theme });
      await gallery.page.waitForSelector(ready);
      await gallery.page.screenshot({ path: `${SHOTS}/shell-${scene}-${lang}-${theme}.png` });
    }
    expect(await gallery.page.evaluate(() => document.documentElement.dir)).toBe(lang === "ar" ? "rtl" : "ltr");

    await openWithAppearance(gallery.page, gallery.origin, "/gallery/?shell=start-as", { lang, theme });
    await gallery.page.locator(".tw-start-choice").first().click();
    await gallery.page.waitForSelector(".tw-dialog-error");
    await gallery.page.screenshot({ path: `${SHOTS}/shell-start-as-error-${lang}-${theme}.png` });

    await openWithAppearance(gallery.page, gallery.origin, "/gallery/?shell=new-chat", { lang, theme });
    await gallery.page.locator("input[type=search]").fill("mar");
    await gallery.page.waitForSelector(".tw-section-heading >> nth=1");
    await gallery.page.screenshot({ path: `${SHOTS}/shell-new-chat-people-${lang}-${theme}.png` });
  }, 180_000);
});

describe("the official channel's links", () => {
  it("open only once confirmed, with the normalised address; texts that look like markup stay text", async () => {
    await openWithAppearance(gallery.page, gallery.origin, "/gallery/?shell=official", { lang: "en", theme: "vault" });
    const thread = gallery.page.getByRole("log", { name: "Official messages" });
    await thread.waitFor();
    const before = openerCalls().length;

    const hostile = gallery.page.locator("#official-o3");
    expect(await hostile.innerText()).toContain("<img src=x onerror=alert(1)> <script>alert(2)</script>");
    expect(await thread.locator("img, script").count()).toBe(0);

    const link = gallery.page.locator("#official-o4").getByRole("button", { name: /bank\.example/ });
    await link.click();
    const dialog = gallery.page.getByRole("dialog", { name: "Open this link?" });
    await dialog.waitFor();
    const text = await dialog.innerText();
    expect(text).toContain("It opens xn--pple-43d.example in your browser.");
    expect(text).toContain("This link isn’t encrypted (http).");
    expect(text).toContain("This address uses unusual letters that can imitate another site.");
    expect(text).toContain("This address hides a name before “@”; the real site is shown below.");
    expect(await dialog.locator(".tw-btn-danger").innerText()).toBe("Open");
    await gallery.page.screenshot({ path: `${SHOTS}/shell-official-link-en-vault.png` });

    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "detached" });
    expect(openerCalls().length).toBe(before);

    await gallery.page.keyboard.press("Escape");
    await link.click();
    await dialog.getByRole("button", { name: "Open" }).click();
    await dialog.waitFor({ state: "detached" });
    await expect.poll(() => openerCalls().length).toBe(before + 1);
    await gallery.page.waitForTimeout(200);
    expect(openerCalls().slice(before)).toEqual([{ command: "plugin:opener|open_url", args: { url: new URL(HOSTILE_LINK).href } }]);
  });
});
