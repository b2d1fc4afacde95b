// The sign-in card and the history key in Chromium against the local service over TLS: the fake
// shell carries the page's requests, real IndexedDB holds the vault, and the test plays the account's
// first device through the service's API.
import { resolve } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test } from "vitest";
import { base64url } from "../src/codec/base64";
import { sealForQr } from "../src/history-key/qr-transfer";
import type { Profile } from "../browser/browser-profile";
import type { PageServer } from "../browser/page-server";
import { nameYourself } from "./journey-steps";
import type { TestService } from "./local-service";
import { expectCleanPages, startTwoProfiles, type TwoProfiles } from "./two-profiles";

const DIST = resolve(process.env.VELMOR_UI_DIST ?? "../build/ui-dist");

interface Account {
  user: { id: string; username: string };
  session: { accessToken: string; refreshToken: string };
  totp?: { secret: string; backupCodes: string[] };
}

let service: TestService;
let pages: PageServer;
let first: Profile;
let second: Profile;
let started: TwoProfiles | undefined;

beforeAll(async () => {
  started = await startTwoProfiles(DIST);
  ({ service, pages, first, second } = started);
});

afterAll(() => started?.close());

beforeEach(async () => {
  await service.control("POST", "/test/reset");
  // The pages' proof of work stays cheap; its cost is measured in bench/pow.
  await service.control("POST", "/test/pow", { difficulty: 8 });
  for (const profile of [first, second]) {
    profile.shell.keychain.clear();
    await profile.page.goto(`${pages.origin}/404`);
    await profile.page.evaluate(() => localStorage.clear());
  }
});

afterEach(() => expectCleanPages(first, second));

const account = (fields: Record<string, unknown>) => service.control("POST", "/test/accounts", fields) as Promise<Account>;

async function latestCode(email: string): Promise<string> {
  const mail = (await service.control("GET", `/test/mail?to=${encodeURIComponent(email)}`)) as { code: string }[];
  const code = mail.at(-1)?.code;
  if (!code) throw new Error(`no code mailed to ${email}`);
  return code;
}

/** The token and secret of the login code the page shows for pasting. */
async function shownQrCode(page: Page): Promise<{ token: string; secret: Uint8Array }> {
  const [token = "", secret = ""] = ((await page.getByLabel("Login code").textContent()) ?? "").split(".");
  return { token, secret: base64url.decode(secret) };
}

const heading = (page: Page, name: string) => page.getByRole("heading", { name, exact: true });

async function openStart(page: Page): Promise<void> {
  await page.goto(`${pages.origin}/`);
  await heading(page, "Log in to Velmor").waitFor();
}

/** From the start page to the code step; answers the approval number shown. */
async function toCode(page: Page, email: string): Promise<number> {
  await openStart(page);
  await page.getByRole("button", { name: "Log in with email" }).click();
  await page.getByLabel("Email").fill(email);
  await page.getByRole("button", { name: "Continue" }).click();
  await heading(page, "Enter the 6-digit code").waitFor();
  const number = page.getByLabel("Number", { exact: true });
  return (await number.count()) > 0 ? Number(await number.textContent()) : 0;
}

async function enterMailedCode(page: Page, email: string): Promise<void> {
  await page.getByLabel("Code", { exact: true }).fill(await latestCode(email));
}

/** Signs a new account up in the page; answers the recovery key it showed, after `atRecoveryKey` ran there. */
async function signUp(page: Page, email: string, username: string, atRecoveryKey?: () => Promise<void>): Promise<string> {
  await toCode(page, email);
  await enterMailedCode(page, email);
  await heading(page, "Choose a username").waitFor();
  await page.getByLabel("Username").fill(`@${username}`);
  await page.getByRole("button", { name: "Continue" }).click();
  await heading(page, "Your recovery key").waitFor();
  await atRecoveryKey?.();
  const shown = (await page.getByLabel("Recovery key").textContent()) ?? "";
  await page.getByRole("button", { name: "Continue" }).click();
  await page.waitForURL(`${pages.origin}/chats/`);
  await nameYourself(page, username);
  return shown;
}

const oldChatsPrompt = (page: Page) => page.getByRole("region", { name: "Old chats" });

async function expectChatsWithKey(page: Page): Promise<void> {
  await page.waitForURL(`${pages.origin}/chats/`);
  await page.locator(".tw-signed-in").waitFor({ state: "attached" });
  // Give the key check its moment; a device without the key would now offer "Old chats".
  await page.waitForTimeout(300);
  expect(await oldChatsPrompt(page).count()).toBe(0);
}

async function sessionsOf(token: string) {
  return ((await service.asUser(token, "GET", "/v1/sessions")) as { sessions: { id: string; current: boolean; confirmed: boolean }[] }).sessions;
}

describe("sign-up", () => {
  test("reaches the chats with a history key that the shown recovery key opens on another sign-in", async () => {
    const { page } = first;
    const shown = await signUp(page, "ann@example.test", "ann");
    expect(shown).toMatch(/^([0-9A-HJKMNP-TV-Z]{4}-){7}[0-9A-HJKMNP-TV-Z]{4}$/);
    await expectChatsWithKey(page);

    // Another sign-in by code alone brings no key; the recovery key typed loosely opens it.
    await toCode(second.page, "ann@example.test");
    await enterMailedCode(second.page, "ann@example.test");
    await heading(second.page, "Open your messages").waitFor();
    expect(await second.page.getByLabel("Password").count()).toBe(0);
    await second.page.getByLabel("Recovery key").fill(shown.toLowerCase().replace(/-/g, " "));
    await second.page.getByRole("button", { name: "Use recovery key" }).click();
    await expectChatsWithKey(second.page);
  });

  test("an account check that outlasts the sign-up leaves the recovery key on screen", async () => {
    // The start page's check of an earlier session is answered only after the sign-up stored its own.
    await service.control("POST", "/test/faults", { method: "GET", path: "/v1/accounts/me", delayMs: 12_000 });
    const checks = async () => (await service.requests()).filter((request) => request.path === "/v1/accounts/me").length;
    const { page } = first;
    await signUp(page, "sue@example.test", "sue", async () => {
      // Its retry after the refresh: the check has its answer.
      await expect.poll(checks, { timeout: 30_000 }).toBeGreaterThanOrEqual(2);
      await page.waitForTimeout(300);
      expect(page.url()).toBe(`${pages.origin}/`);
      await heading(page, "Your recovery key").waitFor({ timeout: 1000 });
    });
    await expectChatsWithKey(page);
  });

  test("a fresh start makes a new recovery key without the step dots", async () => {
    await account({ username: "fay", email: "fay@example.test" });
    await service.control("POST", "/test/fresh-start", { username: "fay" });
    const { page } = first;
    await toCode(page, "fay@example.test");
    await enterMailedCode(page, "fay@example.test");
    await heading(page, "Your recovery key").waitFor();
    expect(await page.getByRole("img", { name: /Step \d of 4/ }).count()).toBe(0);
    await page.getByRole("button", { name: "Continue" }).click();
    await expectChatsWithKey(page);
  });

  test("an expired flow sends the card back to the e-mail step", async () => {
    const { page } = first;
    await toCode(page, "exp@example.test");
    await service.control("POST", "/test/clock", { advanceSeconds: 601 });
    await enterMailedCode(page, "exp@example.test");
    await heading(page, "Sign in to Velmor").waitFor();
    expect(await page.getByRole("alert").textContent()).not.toBe("");
    expect(await page.getByLabel("Email").inputValue()).toBe("exp@example.test");
  });
});

describe("sign-in of an existing account", () => {
  test("with the authenticator, and with a backup code", async () => {
    const { totp } = await account({ username: "tom", email: "tom@example.test", totp: true });
    const { page } = first;
    await toCode(page, "tom@example.test");
    await enterMailedCode(page, "tom@example.test");
    await heading(page, "Authenticator code").waitFor();
    const { code } = (await service.control("POST", "/test/totp/code", { username: "tom" })) as { code: string };
    await page.getByLabel("Code", { exact: true }).fill(code);
    await page.getByRole("button", { name: "Continue" }).click();
    await heading(page, "Open your messages").waitFor();

    await toCode(second.page, "tom@example.test");
    await enterMailedCode(second.page, "tom@example.test");
    await heading(second.page, "Authenticator code").waitFor();
    await second.page.getByLabel("Code", { exact: true }).fill(totp?.backupCodes[0] ?? "");
    await second.page.getByRole("button", { name: "Continue" }).click();
    await heading(second.page, "Open your messages").waitFor();
  });

  test("approved by number on the first device, which confirms the session", async () => {
    const { session } = await account({ username: "nia", email: "nia@example.test" });
    const { page } = first;
    const number = await toCode(page, "nia@example.test");
    expect(number).toBeGreaterThanOrEqual(10);
    const { approvals } = (await service.asUser(session.accessToken, "GET", "/v1/auth/approvals")) as { approvals: { id: string }[] };
    await service.asUser(session.accessToken, "POST", `/v1/auth/approvals/${approvals[0]?.id}`, { number });
    await heading(page, "Open your messages").waitFor();
    expect((await sessionsOf(session.accessToken)).every((held) => held.confirmed)).toBe(true);
  });

  test("refused on the first device", async () => {
    const { session } = await account({ username: "rex", email: "rex@example.test" });
    const { page } = first;
    await toCode(page, "rex@example.test");
    const { approvals } = (await service.asUser(session.accessToken, "GET", "/v1/auth/approvals")) as { approvals: { id: string }[] };
    await service.asUser(session.accessToken, "POST", `/v1/auth/approvals/${approvals[0]?.id}/deny`);
    await page.getByText("The login was refused on your other device. Go back to try again.").waitFor();
    expect(await page.getByLabel("Number", { exact: true }).count()).toBe(0);
  });

  test("by QR with the history key: no unlock step", async () => {
    const historyKey = crypto.getRandomValues(new Uint8Array(32));
    const { user, session } = await account({ username: "quin" });
    const { page } = first;
    await openStart(page);
    const code = await shownQrCode(page);
    expect(code.secret).toHaveLength(32);
    const key = base64url.encode(await sealForQr(historyKey, code.secret, user.id));
    await service.asUser(session.accessToken, "POST", "/v1/auth/qr/approve", { qrToken: code.token, key });
    await expectChatsWithKey(page);
  });

  test("by QR without the history key: the unlock step", async () => {
    const { session } = await account({ username: "quo" });
    const { page } = first;
    await openStart(page);
    const code = await shownQrCode(page);
    await service.asUser(session.accessToken, "POST", "/v1/auth/qr/approve", { qrToken: code.token });
    await heading(page, "Open your messages").waitFor();
  });

  test("opens the history key with the password: wrong, then right", async () => {
    const historyKey = base64url.encode(crypto.getRandomValues(new Uint8Array(32)));
    await account({ username: "pam", email: "pam@example.test", password: "correct horse battery", historyKey });
    const { page } = first;
    await toCode(page, "pam@example.test");
    await enterMailedCode(page, "pam@example.test");
    await heading(page, "Open your messages").waitFor();
    const password = page.getByLabel("Password", { exact: true });
    await password.fill("wrong horse battery");
    await page.getByRole("button", { name: "Open my messages" }).click();
    await page.getByText("Wrong password. 2 tries left.").waitFor();
    expect(await password.inputValue()).toBe("");
    await password.fill("correct horse battery");
    await page.getByRole("button", { name: "Open my messages" }).click();
    await expectChatsWithKey(page);
  });
});

describe("the signed-in page", () => {
  test("a second profile signed in by code alone gets the key by the hand-off, confirmed only at \"Yes, same code\"", async () => {
    await signUp(first.page, "han@example.test", "han");
    const owner = (await service.control("POST", "/test/sessions/access-token", { username: "han" })) as { accessToken: string };

    await toCode(second.page, "han@example.test");
    await enterMailedCode(second.page, "han@example.test");
    await heading(second.page, "Open your messages").waitFor();

    // The first device's page finds the new session on its next read of the session list.
    await first.page.getByRole("button", { name: "Give it my messages" }).waitFor({ timeout: 30_000 });
    await first.page.getByRole("button", { name: "Give it my messages" }).click();
    const codeOnFirst = first.page.getByLabel("Code", { exact: true });
    const codeOnSecond = second.page.getByLabel("Code", { exact: true });
    await codeOnFirst.waitFor({ timeout: 15_000 });
    await codeOnSecond.waitFor({ timeout: 15_000 });
    expect(await codeOnFirst.textContent()).toMatch(/^\d{3} \d{3}$/);
    expect(await codeOnSecond.textContent()).toBe(await codeOnFirst.textContent());
    expect((await sessionsOf(owner.accessToken)).filter((held) => !held.current).map((held) => held.confirmed)).toEqual([false]);

    await second.page.getByRole("button", { name: "Yes, same code" }).click();
    await second.page.getByText("Waiting for your other device…").waitFor();
    await first.page.getByRole("button", { name: "Yes, same code" }).click();
    await expectChatsWithKey(second.page);
    expect((await sessionsOf(owner.accessToken)).map((held) => held.confirmed)).toEqual([true, true]);
  });

  test("a revoked session signs out and returns to the start", async () => {
    await signUp(first.page, "rev@example.test", "rev");
    const { accessToken } = (await service.control("POST", "/test/sessions/access-token", { username: "rev" })) as { accessToken: string };
    const me = (await service.asUser(accessToken, "GET", "/v1/accounts/me")) as { id: string };
    await expectChatsWithKey(first.page);
    await service.control("POST", "/test/sessions/revoke", { userId: me.id });
    // The address is polled: a navigation that a second sign-out path replaces is aborted, not failed.
    await expect.poll(() => first.page.url(), { timeout: 30_000 }).toBe(`${pages.origin}/`);
    await heading(first.page, "Log in to Velmor").waitFor();
    expect(await first.page.evaluate(() => localStorage.getItem("velmor.signed-in"))).toBeNull();
    expect(first.shell.keychain.has("refresh-token")).toBe(false);
  });
});

// Screenshots of the steps and prompts, in English and Arabic and in both palettes; written only
// where VELMOR_UI_SCREENSHOTS names a folder (ctest sets it to the build tree).
const SHOTS = process.env.VELMOR_UI_SCREENSHOTS;

describe.runIf(SHOTS)("screenshots", () => {
  const variants = (["en", "ar"] as const).flatMap((lang) => (["vault", "daylight"] as const).map((theme) => ({ lang, theme })));

  test.each(variants)("of the sign-in steps and the chats page prompts in $lang, $theme", async ({ lang, theme }) => {
    const { page } = first;
    const shot = (name: string) => page.screenshot({ path: `${SHOTS}/${name}-${lang}-${theme}.png`, fullPage: true });
    await page.evaluate((record) => localStorage.setItem("tw-appearance", record), JSON.stringify({ theme, lang }));
    await page.evaluate(() => document.fonts.ready);

    const historyKey = base64url.encode(crypto.getRandomValues(new Uint8Array(32)));
    await account({ username: "sam", email: "sam@example.test", password: "correct horse battery", historyKey });
    await page.goto(`${pages.origin}/`);
    await page.locator(".tw-signin-paste").waitFor();
    await shot("signin-qr");
    await page.getByRole("button", { name: /./ }).filter({ has: page.locator(".tw-icon") }).last().click();
    await page.getByRole("textbox").fill("sam@example.test");
    await shot("signin-email");
    await page.locator("button[type=submit]").click();
    await page.locator(".tw-signin-number").waitFor();
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await shot("signin-code");
    await page.locator(".tw-code-input").fill(await latestCode("sam@example.test"));
    await page.locator(".tw-unlock").waitFor();
    await shot("signin-unlock");

    first.shell.keychain.delete("refresh-token");
    await page.goto(`${pages.origin}/`);
    await page.locator(".tw-signin-paste").waitFor();
    await page.getByRole("button", { name: /./ }).filter({ has: page.locator(".tw-icon") }).last().click();
    await page.getByRole("textbox").fill("new@example.test");
    await page.locator("button[type=submit]").click();
    await page.locator(".tw-code-input").waitFor({ state: "attached" });
    await page.locator(".tw-code-input").fill(await latestCode("new@example.test"));
    await page.locator(".tw-step-dots").waitFor();
    await page.getByRole("textbox").fill("new_user");
    await shot("signin-username");
    await page.locator("button[type=submit]").click();
    await page.locator(".tw-recovery-key").waitFor();
    await shot("signin-recovery");
    await page.locator(".tw-recovery .tw-btn-lg").click();
    await page.waitForURL(`${pages.origin}/chats/`);
    await page.locator(".tw-name-form").waitFor();
    await shot("chats-name-form");
    await nameYourself(page, "Sam");

    // Another session of the account asks for the key: the page offers it on its next start.
    const me = (await service.control("POST", "/test/sessions/access-token", { username: "new_user" })) as { accessToken: string };
    const { id } = (await service.asUser(me.accessToken, "GET", "/v1/accounts/me")) as { id: string };
    const other = (await service.control("POST", "/test/sessions", { userId: id })) as { accessToken: string };
    const random = () => base64url.encode(crypto.getRandomValues(new Uint8Array(32)));
    await service.asUser(other.accessToken, "POST", "/v1/sessions/key-request", { publicKey: random(), commit: random() });
    await page.reload();
    await page.locator(".tw-new-login").waitFor();
    await shot("chats-new-login");
  });
});
