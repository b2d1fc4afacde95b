// The app shell's search panel, dialogs and official channel on the gallery page in Chromium under
// the page security policy, in English and Arabic, dark and light; and the channel's links, which
// open only through the one confirmation and then the shell's opener.
import { mkdirSync } from "node:fs";
import { resolve } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { LOOKS, openWithAppearance } from "./appearance";
import { startChromium, type Browser } from "./chromium";
import { FakeShell } from "./fake-shell";
import { servePages, type PageServer } from "./page-server";
import { watchPolicy, type Watch } from "./policy-watch";

const GALLERY_DIST = resolve(process.env.VELMOR_UI_GALLERY_DIST ?? "../build/ui-gallery");
const API_BASE = process.env.VELMOR_API_BASE ?? "https://localhost:8443";
const SHOTS = resolve(process.env.VELMOR_UI_SCREENSHOTS ?? "../build/ui-screenshots");
const HOSTILE_LINK = "http://bank.example@xn--pple-43d.example/login?next=%2Fpay";

let browser: Browser;
let gallery: PageServer;
let shell: FakeShell;
let page: Page;
let watch: Watch;

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  gallery = await servePages(GALLERY_DIST);
  browser = await startChromium();
  shell = new FakeShell({ apiBase: API_BASE });
  await shell.install(browser.context);
  watch = await watchPolicy(browser.context);
  page = browser.context.pages()[0] ?? (await browser.context.newPage());
  page.setDefaultTimeout(60_000);
}, 180_000);

afterAll(async () => {
  await browser?.close();
  await gallery?.close();
});

afterEach(() => {
  expect(watch.violations).toEqual([]);
  expect(watch.errors).toEqual([]);
  watch.clear();
});

const openerCalls = () => shell.calls.filter((call) => call.command === "plugin:opener|open_url");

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
      await openWithAppearance(page, gallery.origin, `/gallery/?shell=${scene}`, { lang, theme });
      await page.waitForSelector(ready);
      await page.screenshot({ path: `${SHOTS}/shell-${scene}-${lang}-${theme}.png` });
    }
    expect(await page.evaluate(() => document.documentElement.dir)).toBe(lang === "ar" ? "rtl" : "ltr");

    await openWithAppearance(page, gallery.origin, "/gallery/?shell=start-as", { lang, theme });
    await page.locator(".tw-start-choice").first().click();
    await page.waitForSelector(".tw-dialog-error");
    await page.screenshot({ path: `${SHOTS}/shell-start-as-error-${lang}-${theme}.png` });

    await openWithAppearance(page, gallery.origin, "/gallery/?shell=new-chat", { lang, theme });
    await page.locator("input[type=search]").fill("mar");
    await page.waitForSelector(".tw-section-heading >> nth=1");
    await page.screenshot({ path: `${SHOTS}/shell-new-chat-people-${lang}-${theme}.png` });
  }, 180_000);
});

describe("the official channel's links", () => {
  it("open only once confirmed, with the normalised address; texts that look like markup stay text", async () => {
    await openWithAppearance(page, gallery.origin, "/gallery/?shell=official", { lang: "en", theme: "vault" });
    const thread = page.getByRole("log", { name: "Official messages" });
    await thread.waitFor();
    const before = openerCalls().length;

    const hostile = page.locator("#official-o3");
    expect(await hostile.innerText()).toContain("<img src=x onerror=alert(1)> <script>alert(2)</script>");
    expect(await thread.locator("img, script").count()).toBe(0);

    const link = page.locator("#official-o4").getByRole("button", { name: /bank\.example/ });
    await link.click();
    const dialog = page.getByRole("dialog", { name: "Open this link?" });
    await dialog.waitFor();
    const text = await dialog.innerText();
    expect(text).toContain("It opens xn--pple-43d.example in your browser.");
    expect(text).toContain("This link isn’t encrypted (http).");
    expect(text).toContain("This address uses unusual letters that can imitate another site.");
    expect(text).toContain("This address hides a name before “@”; the real site is shown below.");
    expect(await dialog.locator(".tw-btn-danger").innerText()).toBe("Open");
    await page.screenshot({ path: `${SHOTS}/shell-official-link-en-vault.png` });

    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "detached" });
    expect(openerCalls().length).toBe(before);

    await page.keyboard.press("Escape");
    await link.click();
    await dialog.getByRole("button", { name: "Open" }).click();
    await dialog.waitFor({ state: "detached" });
    await expect.poll(() => openerCalls().length).toBe(before + 1);
    await page.waitForTimeout(200);
    expect(openerCalls().slice(before)).toEqual([{ command: "plugin:opener|open_url", args: { url: new URL(HOSTILE_LINK).href } }]);
  });
});
