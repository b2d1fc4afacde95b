// The start page's account check against the local service: the page's API calls go through the
// fake shell's HTTP bridge to the service, and the refresh token lives in the fake keychain.
import { resolve } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, expect, test } from "vitest";
import { startChromium, type Browser } from "../browser/chromium";
import { FakeShell } from "../browser/fake-shell";
import { servePages, type PageServer } from "../browser/page-server";
import { watchPolicy, type Watch } from "../browser/policy-watch";
import { startTestService, type TestService } from "./local-service";

const DIST = resolve(process.env.VELMOR_UI_DIST ?? "../build/ui-dist");

let service: TestService;
let pages: PageServer;
let browser: Browser;
let shell: FakeShell;
let watch: Watch;
let page: Page;

const SIGNED_OUT_COUNTER = `window.addEventListener("tw-signed-out", () => {
  window.__signedOutEvents = (window.__signedOutEvents ?? 0) + 1;
});`;

beforeAll(async () => {
  service = await startTestService();
  pages = await servePages(DIST);
  browser = await startChromium();
  watch = await watchPolicy(browser.context);
  await browser.context.addInitScript({ content: SIGNED_OUT_COUNTER });
  shell = new FakeShell(service.shellOptions());
  await shell.install(browser.context);
});

afterAll(async () => {
  await browser?.close();
  await pages?.close();
  await service?.running.close();
});

beforeEach(async () => {
  await service.control("POST", "/test/reset");
  shell.keychain.clear();
  page = await browser.context.newPage();
});

afterEach(async () => {
  await page.close();
  expect(watch.violations).toEqual([]);
  expect(watch.errors).toEqual([]);
  watch.clear();
});

interface SignedIn {
  user: { id: string; username: string };
  session: { accessToken: string; refreshToken: string };
}

async function signedInAccount(): Promise<SignedIn> {
  const account = (await service.control("POST", "/test/accounts", { username: "alice" })) as SignedIn;
  shell.keychain.set("refresh-token", account.session.refreshToken);
  return account;
}

/** Opens the start page with the signed-in marker set or not. */
async function openStart(marked: boolean): Promise<void> {
  await page.goto(`${pages.origin}/404`);
  await page.evaluate((set) => (set ? localStorage.setItem("velmor.signed-in", "1") : localStorage.removeItem("velmor.signed-in")), marked);
  await page.goto(`${pages.origin}/`);
}

const marker = () => page.evaluate(() => localStorage.getItem("velmor.signed-in"));
// The account check's requests; the QR login's, which starts beside it, are left out.
const apiRequests = async () =>
  (await service.requests())
    .filter(({ path }) => !path.startsWith("/v1/pow/") && !path.startsWith("/v1/auth/qr/"))
    .map(({ method, path, authorized }) => `${method} ${path}${authorized ? " (bearer)" : ""}`);

test("with the marker set and a live session the start page replaces itself with the chats", async () => {
  await signedInAccount();
  await openStart(true);
  await page.waitForURL(`${pages.origin}/chats/`);
  expect(await marker()).toBe("1");
});

test("without the marker the start page shows its first step at once", async () => {
  await openStart(false);
  await page.getByRole("heading", { name: "Log in to Velmor" }).waitFor();
  expect(await page.getByRole("status", { name: "Opening your chats…" }).count()).toBe(0);
  await expect.poll(apiRequests).toEqual(["GET /v1/accounts/me"]);
  expect(page.url()).toBe(`${pages.origin}/`);
});

test("an expired access token is refreshed once and the new refresh token reaches the fake keychain", async () => {
  const { session } = await signedInAccount();
  await openStart(true);
  await page.waitForURL(`${pages.origin}/chats/`);
  expect(await apiRequests()).toEqual(["GET /v1/accounts/me", "POST /v1/auth/refresh", "GET /v1/accounts/me (bearer)"]);
  const stored = shell.keychain.get("refresh-token");
  expect(stored).toBeDefined();
  expect(stored).not.toBe(session.refreshToken);
  // The stored token is the live one: the service takes it, and no longer the old one.
  const refresh = (refreshToken: string | undefined) =>
    fetch(`${service.apiBase}/v1/auth/refresh`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ transport: "bearer", refreshToken }),
    }).then((r) => r.status);
  expect(await refresh(session.refreshToken)).toBe(401);
  expect(await refresh(stored)).toBe(200);
});

test("a revoked session raises tw-signed-out; the start page removes the marker and shows its first step", async () => {
  const { user } = await signedInAccount();
  await service.control("POST", "/test/sessions/revoke", { userId: user.id });
  await openStart(true);
  await page.getByRole("heading", { name: "Log in to Velmor" }).waitFor();
  expect(await marker()).toBeNull();
  expect(await page.evaluate(() => (window as unknown as { __signedOutEvents?: number }).__signedOutEvents)).toBe(1);
  expect(await apiRequests()).toEqual(["GET /v1/accounts/me", "POST /v1/auth/refresh"]);
  expect(page.url()).toBe(`${pages.origin}/`);
});
