// The emoji picker on the gallery page in Chromium under the page security policy: every tab, a
// search, status mode, reduced motion and the popover in a small window; the emoji status views and
// the badge card; in English and Arabic, dark and light. The web host's images are the build's stand-ins, answered from the build tree.
import { resolve } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { LOOKS, openWithAppearance } from "./appearance";
import { startChromium, type Browser } from "./chromium";
import { servePages, type PageServer } from "./page-server";
import { SHOTS } from "./screenshots";
import { watchPolicy, type Watch } from "./policy-watch";
import { serveWebHost, WEB_HOST } from "./web-host";

const GALLERY_DIST = resolve(process.env.VELMOR_UI_GALLERY_DIST ?? "../build/ui-gallery");

let browser: Browser;
let gallery: PageServer;
let page: Page;
let watch: Watch;
const missing: string[] = [];

beforeAll(async () => {
  gallery = await servePages(GALLERY_DIST, WEB_HOST);
  browser = await startChromium();
  watch = await watchPolicy(browser.context);
  // The web host: exactly the images the build drew.
  await serveWebHost(browser.context, missing);
  page = browser.context.pages()[0] ?? (await browser.context.newPage());
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await gallery?.close();
});

afterEach(() => {
  expect(watch.violations).toEqual([]);
  expect(watch.errors).toEqual([]);
  expect(missing).toEqual([]);
  watch.clear();
});

/** Waits until every image in view has loaded (none broken). */
async function imagesLoaded() {
  await page.waitForFunction(() =>
    [...document.querySelectorAll<HTMLImageElement>(".tw-emoji-picker img")]
      .filter((image) => image.getBoundingClientRect().top < innerHeight)
      .every((image) => image.complete && image.naturalWidth > 0),
  );
}

async function shot(name: string, lang: string, theme: string) {
  await imagesLoaded();
  await page.screenshot({ path: `${SHOTS}/${name}-${lang}-${theme}.png` });
}

const TAB_IDS = ["velmor", "animated", "3d", "smileys", "people", "hearts", "nature", "food", "activity", "objects"];

describe("the emoji picker", () => {
  it.each(LOOKS)("every tab and a search in %o", async ({ lang, theme }) => {
    await page.setViewportSize({ width: 440, height: 480 });
    await openWithAppearance(page, gallery.origin, "/gallery/?emoji", { lang, theme });
    const tabs = page.locator(".tw-emoji-picker [role=tab]");
    expect(await tabs.count()).toBe(TAB_IDS.length);
    for (const [at, id] of TAB_IDS.entries()) {
      await tabs.nth(at).click();
      await shot(`emoji-${id}`, lang, theme);
    }
    // a pick adds the recent tab
    await page.locator(".tw-emoji-body .tw-emoji-item").first().click();
    expect(await tabs.count()).toBe(TAB_IDS.length + 1);
    await tabs.first().click();
    await shot("emoji-recent", lang, theme);

    await page.getByRole("searchbox").fill("gold star");
    await page.waitForSelector(".tw-emoji-section-title-velmor");
    await shot("emoji-search", lang, theme);
    await page.getByRole("searchbox").fill("zzqx");
    await page.waitForSelector(".tw-emoji-empty");
    await shot("emoji-search-none", lang, theme);
  });

  it.each(LOOKS)("status mode and reduced motion in %o", async ({ lang, theme }) => {
    await page.setViewportSize({ width: 440, height: 480 });
    await openWithAppearance(page, gallery.origin, "/gallery/?emoji&status", { lang, theme, reduceMotion: true });
    expect(await page.locator(".tw-emoji-picker [role=tab]").count()).toBe(3);
    // nothing moves and the sparks are hidden
    const moving = await page.evaluate(() =>
      [...document.querySelectorAll(".tw-emoji-picker *")].filter((element) => getComputedStyle(element).animationName !== "none").length,
    );
    expect(moving).toBe(0);
    expect(await page.locator(".tw-symbol-sparks").first().isVisible()).toBe(false);
    await shot("emoji-status-reduced", lang, theme);
    await page.locator(".tw-emoji-picker [role=tab]").nth(1).click();
    await page.locator(".tw-emoji-item").first().hover();
    const sources = await page.locator(".tw-emoji-item img").evaluateAll((images) => images.slice(0, 3).map((image) => image.getAttribute("src")));
    for (const source of sources) expect(source).toMatch(/\.still\.webp$/);
    await shot("emoji-animated-reduced", lang, theme);
  });

  it.each(LOOKS)("the popover in a small window in %o", async ({ lang, theme }) => {
    await page.setViewportSize({ width: 320, height: 400 });
    await openWithAppearance(page, gallery.origin, "/gallery/?emoji&popover", { lang, theme });
    const box = await page.getByRole("dialog", { name: lang === "ar" ? "الرموز التعبيرية" : "Emoji" }).boundingBox();
    expect(box!.width).toBeLessThanOrEqual(320 - 24);
    expect(box!.height).toBeLessThanOrEqual(400 * 0.6 + 0.5);
    await shot("emoji-popover", lang, theme);
    await page.keyboard.press("Escape");
    expect(await page.getByRole("dialog").count()).toBe(0);
  });
});

describe("the emoji status views", () => {
  it.each(LOOKS)("statuses, the badge card and an unavailable custom emoji in %o", async ({ lang, theme }) => {
    await page.setViewportSize({ width: 560, height: 760 });
    await openWithAppearance(page, gallery.origin, "/gallery/?emoji-status", { lang, theme });
    const rows = page.locator(".gallery-emoji-status > .gallery-row");
    await page.locator(".tw-cemoji-gone").waitFor();
    expect(await rows.nth(1).locator(".tw-emoji-status-glow svg.tw-symbol").count()).toBe(1);
    expect(await rows.nth(2).locator(".tw-emoji-status img").count()).toBe(1);
    // a look-alike of the service's marks is never drawn
    expect(await rows.nth(4).locator(".tw-emoji-status, .tw-badge-star").count()).toBe(0);
    expect(await rows.nth(5).locator(".tw-badge-star").count()).toBe(1);
    const colour = page.locator(".tw-badge-card [role=radio][aria-checked=true]");
    expect(await colour.getAttribute("aria-label")).toBe(lang === "en" ? "Violet" : "بنفسجي");
    await page.waitForFunction(() => [...document.images].every((image) => image.complete && image.naturalWidth > 0));
    await page.screenshot({ path: `${SHOTS}/emoji-status-views-${lang}-${theme}.png`, fullPage: true });
  });
});
