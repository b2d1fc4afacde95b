// A user's browser for the tests that drive the built pages: a Chromium of its own, its requests and
// pages watched for the page security policy, with the fake shell and one page.
import type { Page } from "playwright-core";
import { startChromium, type Browser } from "./chromium";
import { FakeShell, type FakeShellOptions } from "./fake-shell";
import { watchPolicy, type Watch } from "./policy-watch";

export interface Profile {
  browser: Browser;
  shell: FakeShell;
  watch: Watch;
  page: Page;
}

export async function openProfile(shellOptions: FakeShellOptions): Promise<Profile> {
  const browser = await startChromium();
  const watch = await watchPolicy(browser.context);
  const shell = new FakeShell(shellOptions);
  await shell.install(browser.context);
  return { browser, shell, watch, page: await browser.context.newPage() };
}
