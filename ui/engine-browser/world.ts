// Clients of the engine page: each a Chromium of its own (its own profile, IndexedDB and Web Locks)
// with a fake shell whose keychain holds its refresh token, signed in from a test session's tokens.
// Free of the test runner, so the benchmark drives the same world.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import type { Page } from "playwright-core";
import type { EngineHarness } from "../harness/engine/main";
import { startChromium, type Browser } from "../browser/chromium";
import { FakeShell } from "../browser/fake-shell";
import { servePages, type PageServer } from "../browser/page-server";
import { WEB_HOST } from "../browser/web-host";
import { watchPolicy, type Watch } from "../browser/policy-watch";
import { startTestService, type TestService, type TestServiceOptions } from "../session-browser/local-service";

const HARNESS_DIST = resolve(process.env.VELMOR_UI_HARNESS_DIST ?? "../build/ui-harness");

export interface Tokens {
  userId: string;
  accessToken: string;
  refreshToken: string;
}

export interface Client {
  name: string;
  userId: string;
  deviceId: string;
  page: Page;
  shell: FakeShell;
  watch: Watch;
  /** Runs `fn` in the page with the harness and a JSON argument; its source must stand alone. */
  run<T, A = undefined>(fn: (harness: EngineHarness, arg: A) => T | Promise<T>, arg?: A): Promise<T>;
  /** Closes the browser and starts it again on the same profile and keychain, without waiting for the page's work. */
  restart(): Promise<void>;
  /** The console warnings the page printed. */
  warnings: string[];
  close(): Promise<void>;
}

export interface ClientOptions {
  /** The browser's time zone. */
  timezoneId?: string;
}

export interface World {
  service: TestService;
  pages: PageServer;
  /** A new account with its first session. */
  account(username: string): Promise<Tokens>;
  /** Another session of the account, as another device would sign in. */
  session(userId: string): Promise<Tokens>;
  /** A client signed in with the tokens, with its vault and registered device; its browser in UTC unless told. */
  client(name: string, tokens: Tokens, options?: ClientOptions): Promise<Client>;
  control<T = unknown>(method: string, path: string, body?: unknown): Promise<T>;
  /** The policy violations and uncaught errors of every client's pages so far. */
  problems(): string[];
  /** Closes every client and resets the service. */
  reset(): Promise<void>;
  /** "<user id>:<base64url signature key>" of each registered device of the user, as the service lists them. */
  devicesOf(userId: string): Promise<string[]>;
  close(): Promise<void>;
}

/** The world on the test-only page ui/harness/<harnessPage>/, whose harness signs in as the engine page's does. */
export async function startWorld(harnessPage = "engine", serviceOptions: TestServiceOptions = {}): Promise<World> {
  const service = await startTestService(serviceOptions);
  // Under the policy of the web host the pages were built for, so its images may load.
  const pages = await servePages(HARNESS_DIST, WEB_HOST);
  const clients: Client[] = [];
  const control = <T>(method: string, path: string, body?: unknown) => service.control(method, path, body) as Promise<T>;
  let someAccount: string | undefined;

  async function launch(name: string, profile: string, shell: FakeShell, options: ClientOptions) {
    const browser: Browser = await startChromium(profile, options);
    await shell.install(browser.context);
    const watch = await watchPolicy(browser.context);
    const page = browser.context.pages()[0] ?? (await browser.context.newPage());
    const warnings: string[] = [];
    page.on("console", (message) => {
      if (message.type() === "warning") warnings.push(message.text());
    });
    await page.goto(`${pages.origin}/harness/${harnessPage}/`);
    await page.waitForFunction(() => "velmorHarness" in window);
    return { browser, watch, page, warnings, name };
  }

  async function client(name: string, tokens: Tokens, options: ClientOptions = {}): Promise<Client> {
    const profile = mkdtempSync(join(tmpdir(), `velmor-engine-${name}-`));
    const shell = new FakeShell(service.shellOptions());
    let running = await launch(name, profile, shell, options);
    const run = <T, A>(fn: (harness: EngineHarness, arg: A) => T | Promise<T>, arg?: A) =>
      running.page.evaluate(`(${fn.toString()})(window.velmorHarness, ${JSON.stringify(arg ?? null)})`) as Promise<T>;
    const deviceId = await run((harness, given: Tokens) => harness.signIn(given), tokens);
    const made: Client = {
      name,
      userId: tokens.userId,
      deviceId,
      shell,
      get page() {
        return running.page;
      },
      get watch() {
        return running.watch;
      },
      get warnings() {
        return running.warnings;
      },
      run,
      async restart() {
        await running.browser.close();
        running = await launch(name, profile, shell, options);
        await run((harness, userId: string) => harness.resume(userId), tokens.userId);
      },
      async close() {
        await running.browser.close();
        rmSync(profile, { recursive: true, force: true });
      },
    };
    clients.push(made);
    return made;
  }

  return {
    service,
    pages,
    control,
    async account(username) {
      const { user, session } = await control<{ user: { id: string }; session: Omit<Tokens, "userId"> }>("POST", "/test/accounts", {
        username,
      });
      someAccount ??= user.id;
      return { userId: user.id, ...session };
    },
    async devicesOf(userId) {
      const { accessToken } = await control<{ accessToken: string }>("POST", "/test/sessions/access-token", { userId: someAccount });
      const response = await fetch(`${service.apiBase}/v1/devices/of/${userId}`, { headers: { Authorization: `Bearer ${accessToken}` } });
      const { devices } = (await response.json()) as { devices: Array<{ signatureKey: string }> };
      return devices.map((device) => `${userId}:${device.signatureKey}`);
    },
    async session(userId) {
      return { userId, ...(await control<Omit<Tokens, "userId">>("POST", "/test/sessions", { userId })) };
    },
    client,
    problems: () => clients.flatMap((each) => [...each.watch.violations, ...each.watch.errors]),
    async reset() {
      await Promise.all(clients.splice(0).map((each) => each.close().catch(() => undefined)));
      someAccount = undefined;
      await control("POST", "/test/reset");
    },
    async close() {
      await Promise.all(clients.map((each) => each.close().catch(() => undefined)));
      await pages.close();
      await service.running.close();
    },
  };
}
