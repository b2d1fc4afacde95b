// Loads every page of the built client under the page security policy, in both languages and both
// palettes, fails on any policy violation or page error, and writes the screenshots.
import { resolve } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { openWithAppearance } from "./appearance";
import { startChromium, type Browser } from "./chromium";
import { FakeShell } from "./fake-shell";
import { startLoopbackApi, type LoopbackApi } from "./loopback-api";
import { servePages, type PageServer } from "./page-server";
import { SHOTS } from "./screenshots";
import { watchPolicy, type Watch } from "./policy-watch";
import { serveWebHost, WEB_HOST } from "./web-host";

const DIST = resolve(process.env.VELMOR_UI_DIST ?? "../build/ui-dist");
const GALLERY_DIST = resolve(process.env.VELMOR_UI_GALLERY_DIST ?? "../build/ui-gallery");

let browser: Browser;
let pages: PageServer;
let gallery: PageServer;
let api: LoopbackApi;
let shell: FakeShell;
let watch: Watch;
let page: Page;

beforeAll(async () => {
  pages = await servePages(DIST, WEB_HOST);
  gallery = await servePages(GALLERY_DIST, WEB_HOST);
  browser = await startChromium();
  await serveWebHost(browser.context);
  api = await startLoopbackApi();
  shell = new FakeShell({ apiBase: api.base });
  await shell.install(browser.context);
  watch = await watchPolicy(browser.context);
  page = browser.context.pages()[0] ?? (await browser.context.newPage());
});

afterAll(async () => {
  await browser?.close();
  await pages?.close();
  await gallery?.close();
  await api?.close();
});

afterEach(() => {
  expect(watch.violations).toEqual([]);
  expect(watch.errors).toEqual([]);
  watch.clear();
});

const rootAttributes = () =>
  page.evaluate(() => {
    const root = document.documentElement;
    return { lang: root.lang, dir: root.dir, theme: root.dataset.theme };
  });

const PAGES = [
  { name: "start", path: "/", ready: "svg.tw-owl" },
  { name: "chats", path: "/chats/", ready: "main.tw-page:not(:has([role=status]))" },
  { name: "qr", path: "/qr/", ready: "main.tw-page" },
  { name: "not-found", path: "/404", ready: ".tw-not-found" },
] as const;
const LOOKS = [
  { lang: "en", theme: "vault" },
  { lang: "en", theme: "daylight" },
  { lang: "ar", theme: "vault" },
  { lang: "ar", theme: "daylight" },
] as const;

describe("pages under the page security policy", () => {
  for (const { name, path, ready } of PAGES) {
    it.each(LOOKS)(`${name} in %o`, async ({ lang, theme }) => {
      await openWithAppearance(page, pages.origin, path, { lang, theme });
      await page.waitForSelector(ready);
      expect(await rootAttributes()).toEqual({ lang, dir: lang === "ar" ? "rtl" : "ltr", theme });
      await page.screenshot({ path: `${SHOTS}/${name}-${lang}-${theme}.png`, fullPage: true });
    });
  }

  it.each([
    ["en", "Page not found", "Go to sign in"],
    ["ar", "الصفحة غير موجودة", "الانتقال إلى تسجيل الدخول"],
  ] as const)("the not-found page speaks %s", async (lang, title, link) => {
    for (const path of ["/404", "/404.html", "/404/", "/_not-found/"]) {
      await openWithAppearance(page, pages.origin, path, { lang });
      expect(await page.textContent(".tw-card-title")).toBe(title);
      expect(await page.getAttribute(`a:has-text("${link}")`, "href")).toBe("/");
    }
  });

  it("loads the fonts and the page icons from files", async () => {
    await openWithAppearance(page, pages.origin, "/", {});
    const fonts = await page.evaluate(() => [...document.fonts].filter((font) => font.status === "loaded").map((font) => font.family));
    expect(fonts).toContain("Inter Variable");
    for (const asset of ["/favicon.svg", "/favicon.png", "/icons/apple-touch-icon.png", "/manifest.webmanifest"]) {
      const response = await page.request.get(`${pages.origin}${asset}`);
      expect(response.status(), asset).toBe(200);
      expect(response.headers()["content-security-policy"], asset).toBeUndefined();
    }
  });

  it("refuses an inline script the policy does not list, and the watch reports it", async () => {
    await openWithAppearance(page, pages.origin, "/", {});
    const ran = await page.evaluate(async () => {
      const script = document.createElement("script");
      script.textContent = "window.__injectedRan = true;";
      document.head.append(script);
      await new Promise((resolve) => setTimeout(resolve, 100));
      return (window as unknown as { __injectedRan?: boolean }).__injectedRan === true;
    });
    expect(ran).toBe(false);
    await expect.poll(() => watch.violations.length).toBeGreaterThan(0);
    expect(watch.violations.join("\n")).toMatch(/script-src/);
    watch.clear();
  });

  it("refuses a style attribute from markup", async () => {
    await openWithAppearance(page, pages.origin, "/", {});
    const applied = await page.evaluate(async () => {
      const holder = document.createElement("div");
      holder.innerHTML = '<p style="color: rgb(1, 2, 3)">x</p>';
      document.body.append(holder);
      await new Promise((resolve) => setTimeout(resolve, 50));
      return getComputedStyle(holder.firstElementChild as Element).color;
    });
    expect(applied).not.toBe("rgb(1, 2, 3)");
    await expect.poll(() => watch.violations.length).toBeGreaterThan(0);
    watch.clear();
  });
});

describe("the fake shell", () => {
  it("keeps its keychain across page loads, where the test can read it", async () => {
    await openWithAppearance(page, pages.origin, "/", {});
    await page.evaluate(() => window.__SHELL__?.invoke("token_set", { token: "refresh-1" }));
    await page.reload();
    expect(await page.evaluate(() => window.__SHELL__?.invoke("token_get", {}))).toBe("refresh-1");
    expect(shell.keychain.get("refresh-token")).toBe("refresh-1");
    const key = await page.evaluate(() => window.__SHELL__?.invoke("vault_key", {}));
    expect(typeof key === "string" && key.length).toBe(44);
    await page.reload();
    expect(await page.evaluate(() => window.__SHELL__?.invoke("vault_key", {}))).toBe(key);
  });

  it.each([
    ["plugin:dialog|message", { message: "x" }, "Command plugin:dialog|message not allowed by ACL"],
    ["no_such_command", {}, "Command no_such_command not found"],
    ["token_set", {}, "invalid args `token` for command `token_set`: command token_set missing required key token"],
    ["token_set", { token: "" }, "bad token"],
    ["plugin:http|fetch", { clientConfig: { method: "GET", url: "https://elsewhere.test/v1/x", headers: [] } }, "url not allowed on the configured scope: https://elsewhere.test/v1/x"],
    // "API" stands for the loopback API host, which the bridge admits without user-info only.
    ["plugin:http|fetch", { clientConfig: { method: "GET", url: "http://user:pw@API/v1/x", headers: [] } }, "url not allowed on the configured scope: http://user:pw@API/v1/x"],
  ])("answers %s %o with the shell's error text", async (command, rawArgs, rawText) => {
    const host = new URL(api.base).host;
    const args = JSON.parse(JSON.stringify(rawArgs).replaceAll("API", host)) as typeof rawArgs;
    const text = rawText.replaceAll("API", host);
    await openWithAppearance(page, pages.origin, "/", {});
    const failure = await page.evaluate(
      ({ command, args }) => window.__SHELL__?.invoke(command, args).then(() => "resolved", (error: unknown) => error),
      { command, args },
    );
    expect(failure).toBe(text);
  });

  it("delivers events to the listeners of the current document only", async () => {
    await openWithAppearance(page, pages.origin, "/", {});
    const listen = () =>
      page.evaluate(() => {
        const shellWindow = window as unknown as { __SHELL__: NonNullable<Window["__SHELL__"]> & { transformCallback(fn: (p: unknown) => void): number }; __got: unknown[] };
        shellWindow.__got = [];
        const handler = shellWindow.__SHELL__.transformCallback((payload) => shellWindow.__got.push(payload));
        return shellWindow.__SHELL__.invoke("plugin:event|listen", { event: "update-changed", target: { kind: "Any" }, handler });
      });
    await listen();
    await page.reload();
    const id = await listen();
    await shell.emit(page, "update-changed", null);
    expect(await page.evaluate(() => (window as unknown as { __got: unknown[] }).__got)).toEqual([{ event: "update-changed", id, payload: null }]);
  });
});

describe("the fake shell's bridges", () => {
  const invokeAll = (steps: string) =>
    page.evaluate(`(async () => { const shell = window.__SHELL__; ${steps} })()`);

  it("fetches from the API host and streams the body", async () => {
    await openWithAppearance(page, pages.origin, "/", {});
    const result = await invokeAll(`
      const rid = await shell.invoke("plugin:http|fetch", { clientConfig: { method: "POST", url: "${api.base}/v1/redirect-here", headers: [["Authorization", "Bearer t1"]], data: null } }, new TextEncoder().encode("ping"));
      const head = await shell.invoke("plugin:http|fetch_send", { rid });
      let text = "";
      for (;;) {
        const part = await shell.invoke("plugin:http|fetch_read_body", { rid: head.rid });
        text += new TextDecoder().decode(part.data);
        if (part.done) break;
      }
      return { status: head.status, url: head.url, echo: head.headers.find(([n]) => n === "x-echo")?.[1], body: JSON.parse(text) };
    `);
    expect(result).toEqual({
      status: 200,
      url: `${api.base}/v1/echo`,
      echo: "yes",
      body: { method: "POST", authorization: "Bearer t1", body: "ping" },
    });
  });

  // A result past 16 KiB comes from the byte path, the rest on the call socket.
  it.each([
    ["one byte", 1],
    ["every byte value", 256],
    ["16 KiB and a byte", 16 * 1024 + 1],
    ["3 MiB", 3 * 1024 * 1024],
  ])("carries a body of %s both ways unchanged", async (_name, size) => {
    await openWithAppearance(page, pages.origin, "/", {});
    const result = await invokeAll(`
      const sent = new Uint8Array(${size});
      if (sent.length === 256) sent.forEach((_, at) => (sent[at] = at));
      else for (let at = 0; at < sent.length; at += 65536) crypto.getRandomValues(sent.subarray(at, at + 65536));
      const rid = await shell.invoke("plugin:http|fetch", { clientConfig: { method: "POST", url: "${api.base}/v1/bytes", headers: [["Content-Type", "application/octet-stream"]], data: null } }, sent.buffer);
      const head = await shell.invoke("plugin:http|fetch_send", { rid });
      const parts = [];
      for (;;) {
        const part = await shell.invoke("plugin:http|fetch_read_body", { rid: head.rid });
        parts.push(new Uint8Array(part.data));
        if (part.done) break;
      }
      const got = new Uint8Array(await new Blob(parts).arrayBuffer());
      return { status: head.status, length: got.length, same: got.length === sent.length && got.every((value, at) => value === sent[at]) };
    `);
    expect(result).toEqual({ status: 200, length: size, same: true });
  });

  it("refuses a redirect to another origin", async () => {
    await openWithAppearance(page, pages.origin, "/", {});
    const failure = await invokeAll(`
      const rid = await shell.invoke("plugin:http|fetch", { clientConfig: { method: "GET", url: "${api.base}/v1/redirect-away", headers: [], data: null } });
      return shell.invoke("plugin:http|fetch_send", { rid }).then(() => "resolved", (error) => error);
    `);
    expect(failure).toBe("url not allowed on the configured scope: http://127.0.0.2:9/v1/echo");
  });

  it("opens a socket with headers, delivers its messages and its close", async () => {
    await openWithAppearance(page, pages.origin, "/", {});
    const wsBase = api.base.replace("http:", "ws:");
    const got = await invokeAll(`
      const got = [];
      let closed;
      const done = new Promise((resolve) => (closed = resolve));
      const onMessage = shell.transformCallback((message) => { got.push(message); if (message.type === "Close") closed(); });
      const id = await shell.invoke("plugin:websocket|connect", { url: "${wsBase}/v1/realtime", onMessage, config: { headers: [["Authorization", "Bearer t2"]] } });
      await shell.invoke("plugin:websocket|send", { id, message: { type: "Text", data: "ping" } });
      await new Promise((resolve) => setTimeout(resolve, 200));
      await shell.invoke("plugin:websocket|send", { id, message: { type: "Close", data: { code: 1000, reason: "bye" } } });
      await done;
      return got;
    `);
    expect(got).toEqual([
      { type: "Text", data: "hello Bearer t2" },
      { type: "Text", data: "echo ping" },
      { type: "Close", data: { code: 1000, reason: "bye" } },
    ]);
  });

  it("refuses a socket to another host", async () => {
    await openWithAppearance(page, pages.origin, "/", {});
    const failure = await invokeAll(`
      return shell.invoke("plugin:websocket|connect", { url: "ws://127.0.0.2:9/v1/realtime", onMessage: 1 }).then(() => "resolved", (error) => error);
    `);
    expect(failure).toBe("url not allowed on the configured scope: ws://127.0.0.2:9/v1/realtime");
  });
});

describe("the kit gallery", () => {
  it.each(LOOKS)("in %o", async ({ lang, theme }) => {
    await openWithAppearance(page, gallery.origin, "/gallery/", { lang, theme });
    await page.waitForSelector(".gallery .tw-passcode-settings");
    await page.screenshot({ path: `${SHOTS}/gallery-${lang}-${theme}.png`, fullPage: true });
    await openWithAppearance(page, gallery.origin, "/gallery/?dialog", { lang, theme });
    await page.waitForSelector(".tw-dialog");
    await page.screenshot({ path: `${SHOTS}/gallery-dialog-${lang}-${theme}.png` });
    await openWithAppearance(page, gallery.origin, "/gallery/?lock", { lang, theme });
    await page.waitForSelector(".tw-passcode-lock .tw-passcode-error");
    await page.screenshot({ path: `${SHOTS}/gallery-lock-${lang}-${theme}.png` });
    await openWithAppearance(page, gallery.origin, "/gallery/?link", { lang, theme });
    await page.waitForSelector(".tw-dialog .tw-link-warning");
    await page.screenshot({ path: `${SHOTS}/gallery-link-${lang}-${theme}.png` });
    await openWithAppearance(page, gallery.origin, "/gallery/?menu", { lang, theme });
    await page.waitForSelector(".tw-menu[style*='visible']");
    await page.screenshot({ path: `${SHOTS}/gallery-menu-${lang}-${theme}.png` });
    await openWithAppearance(page, gallery.origin, "/gallery/?account", { lang, theme });
    await page.waitForSelector(".gallery-account .tw-appearance");
    await page.screenshot({ path: `${SHOTS}/gallery-account-${lang}-${theme}.png`, fullPage: true });
  });

  it.each([
    ["en", "none", "none"],
    ["ar", "matrix(-1, 0, 0, 1, 0, 0)", "none"],
  ])("mirrors the direction icons in %s only", async (lang, back, check) => {
    await openWithAppearance(page, gallery.origin, "/gallery/", { lang: lang as "en" | "ar" });
    const transformOf = (name: string) =>
      page.$eval(`[data-icon="${name}"] svg`, (svg) => getComputedStyle(svg).transform);
    expect(await transformOf("back")).toBe(back);
    expect(await transformOf("send")).toBe(back);
    expect(await transformOf("check")).toBe(check);
  });
});
