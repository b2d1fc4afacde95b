// Opens a test-only page (ui/harness/<name>/) of the harness build in Chromium with the fake shell,
// and waits for the objects it exposes.
import { resolve } from "node:path";
import type { Page } from "playwright-core";
import { startChromium, type Browser } from "./chromium";
import { FakeShell, type FakeShellOptions } from "./fake-shell";
import { servePages, type PageServer } from "./page-server";
import { watchPolicy, type Watch } from "./policy-watch";

export const HARNESS_DIST = resolve(process.env.VELMOR_UI_HARNESS_DIST ?? "../build/ui-harness");

export interface Harness {
  browser: Browser;
  pages: PageServer;
  shell: FakeShell;
  watch: Watch;
  page: Page;
  /** Loads the page afresh (or another harness page) and waits until it has set `window.velmorHarness`. */
  open(name?: string): Promise<void>;
  close(): Promise<void>;
}

export async function startHarness(name: string, shellOptions: FakeShellOptions = {}): Promise<Harness> {
  const pages = await servePages(HARNESS_DIST);
  const browser = await startChromium();
  const shell = new FakeShell(shellOptions);
  await shell.install(browser.context);
  const watch = await watchPolicy(browser.context);
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  const open = async (which = name) => {
    await page.goto(`${pages.origin}/harness/${which}/`);
    await page.waitForFunction(() => window.velmorHarness !== undefined);
  };
  await open();
  return {
    browser,
    pages,
    shell,
    watch,
    page,
    open,
    async close() {
      await browser.close();
      await pages.close();
    },
  };
}
