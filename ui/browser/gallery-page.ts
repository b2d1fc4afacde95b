// The kit gallery in Chromium for the tests of one file: its pages served, one Chromium with the fake
// shell (its API calls sent to `serviceOrigin()` where given) and its page, under the page security
// policy; no test may meet a policy violation or a page error.
import { resolve } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, expect } from "vitest";
import { startChromium, type Browser } from "./chromium";
import { FakeShell } from "./fake-shell";
import { servePages, type PageServer } from "./page-server";
import { watchPolicy, type Watch } from "./policy-watch";

const GALLERY_DIST = resolve(process.env.VELMOR_UI_GALLERY_DIST ?? "../build/ui-gallery");
const API_BASE = process.env.VELMOR_API_BASE ?? "https://localhost:8443";

export interface GalleryPage {
  readonly page: Page;
  /** The origin the gallery is served on. */
  readonly origin: string;
  readonly shell: FakeShell;
}

export function useGalleryPage({ serviceOrigin }: { serviceOrigin?: () => string } = {}): GalleryPage {
  const held = {} as { page: Page; origin: string; shell: FakeShell };
  let browser: Browser | undefined;
  let pages: PageServer | undefined;
  let watch: Watch;
  beforeAll(async () => {
    pages = await servePages(GALLERY_DIST);
    held.origin = pages.origin;
    browser = await startChromium();
    held.shell = new FakeShell({ apiBase: API_BASE, ...(serviceOrigin && { serviceOrigin: serviceOrigin() }) });
    await held.shell.install(browser.context);
    watch = await watchPolicy(browser.context);
    held.page = browser.context.pages()[0] ?? (await browser.context.newPage());
    held.page.setDefaultTimeout(60_000);
  }, 180_000);
  afterAll(async () => {
    await browser?.close();
    await pages?.close();
  });
  afterEach(() => {
    expect(watch.violations).toEqual([]);
    expect(watch.errors).toEqual([]);
    watch.clear();
  });
  return held;
}
