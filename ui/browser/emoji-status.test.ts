// The emoji status views, the badge card and an unavailable custom emoji on the gallery page in
// Chromium under the page security policy, in English and Arabic, dark and light.
import { mkdirSync } from "node:fs";
import { resolve } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, expect, it } from "vitest";
import { LOOKS, openWithAppearance } from "./appearance";
import { startChromium, type Browser } from "./chromium";
import { servePages, type PageServer } from "./page-server";
import { watchPolicy, type Watch } from "./policy-watch";
import { serveWebHost, WEB_HOST } from "./web-host";

const GALLERY_DIST = resolve(process.env.VELMOR_UI_GALLERY_DIST ?? "../build/ui-gallery");
const SHOTS = resolve(process.env.VELMOR_UI_SCREENSHOTS ?? "../build/ui-screenshots");

let browser: Browser;
let gallery: PageServer;
let page: Page;
let watch: Watch;
const missing: string[] = [];

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  gallery = await servePages(GALLERY_DIST, WEB_HOST);
  browser = await startChromium();
  watch = await watchPolicy(browser.context);
  await serveWebHost(browser.context, missing);
  page = browser.context.pages()[0] ?? (await browser.context.newPage());
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await gallery?.close();
});

afterEach(() => {
  expect(watch.violations).toEqual([]);
  expect(missing).toEqual([]);
  watch.clear();
});

it.each(LOOKS)("statuses, the badge card and an unavailable emoji in %o", async ({ lang, theme }) => {
  await page.setViewportSize({ width: 560, height: 760 });
  await openWithAppearance(page, gallery.origin, "/gallery/?emoji-status", { lang, theme });
  const rows = page.locator(".gallery-emoji-status > .gallery-row");
  await page.locator(".tw-cemoji-gone").waitFor();
  expect(await rows.nth(1).locator(".tw-emoji-status-glow svg.tw-symbol").count()).toBe(1);
  expect(await rows.nth(2).locator(".tw-emoji-status img").count()).toBe(1);
  expect(await rows.nth(4).locator(".tw-emoji-status, .tw-badge-star").count()).toBe(0);
  expect(await rows.nth(5).locator(".tw-badge-star").count()).toBe(1);
  expect(await page.locator(".tw-badge-card [role=radio][aria-checked=true]").getAttribute("aria-label")).toBe(lang === "en" ? "Violet" : "بنفسجي");
  await page.waitForFunction(() => [...document.images].every((image) => image.complete && image.naturalWidth > 0));
  await page.screenshot({ path: `${SHOTS}/emoji-status-views-${lang}-${theme}.png`, fullPage: true });
});
