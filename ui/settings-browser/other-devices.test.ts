// New logins of the account on the program's start page beside a confirmed device, in Chromium against
// the local service over TLS: A1 on the settings page with the app shell's login checks and the program's
// "/qr" page on the same origin (so both open its vault), each new device a Chromium of its own with a
// fake shell. Approval by number, the history key by "/qr", log-outs and a new recovery key.
import { resolve } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, expect, test } from "vitest";
import type { ShownSettings } from "../harness/settings/main";
import { LOOKS } from "../browser/appearance";
import { openProfile, type Profile } from "../browser/browser-profile";
import { servePages, type PageServer } from "../browser/page-server";
import { SHOTS } from "../browser/screenshots";
import { worldOfFile, type Client } from "../engine-browser/clients";
import { heading, latestCode, nameYourself, toCodeStep } from "../session-browser/journey-steps";
import { inSettings, section, showSettings, statusLine } from "./settings-page";

const DIST = resolve(process.env.VELMOR_UI_DIST ?? "../build/ui-dist");
const EMAIL = "alice@example.test";
const SOON = { timeout: 30_000 };

const world = worldOfFile("settings");
let start: PageServer;

const devices: Profile[] = [];

beforeAll(async () => {
  start = await servePages(DIST);
});
afterAll(() => start?.close());
beforeEach(async () => {
  // The start page's proof of work stays cheap; its cost is measured in bench/pow.
  await world.control("POST", "/test/pow", { difficulty: 8 });
});
afterEach(async () => {
  const problems = devices.flatMap(({ watch }) => [...watch.violations, ...watch.errors]);
  await Promise.all(devices.splice(0).map(({ browser }) => browser.close()));
  expect(problems).toEqual([]);
});

/** A new device: its own Chromium and keychain, on the program's start page. */
async function newDevice(): Promise<Profile> {
  const device = await openProfile(world.service.shellOptions());
  devices.push(device);
  return device;
}

/** Alice's confirmed device A1 on the settings screen, with the login checks of the app shell. */
async function aliceOnA1(): Promise<{ a1: Client; userId: string; shown: ShownSettings }> {
  const { user, session } = await world.control<{ user: { id: string }; session: { accessToken: string; refreshToken: string } }>(
    "POST",
    "/test/accounts",
    { username: "alice", email: EMAIL },
  );
  const a1 = await world.client("a1", { userId: user.id, ...session });
  const shown: ShownSettings = { userId: user.id, username: "alice", confirmed: true, initialSection: "devices", loginChecks: true };
  await showSettings(a1, shown);
  return { a1, userId: user.id, shown };
}

/** A request of the account's latest session, made by the test: the answer's body. */
async function asAccount(userId: string, method: string, path: string, body?: unknown): Promise<unknown> {
  const { accessToken } = await world.control<{ accessToken: string }>("POST", "/test/sessions/access-token", { userId });
  const response = await fetch(world.service.apiBase + path, {
    method,
    headers: { Authorization: `Bearer ${accessToken}`, ...(body !== undefined ? { "Content-Type": "application/json" } : {}) },
    ...(body !== undefined ? { body: JSON.stringify(body) } : {}),
  });
  return response.json();
}

const sessionsOf = async (userId: string) => ((await asAccount(userId, "GET", "/v1/sessions")) as { sessions: { confirmed: boolean }[] }).sessions;
const listedApprovals = async (userId: string) => ((await asAccount(userId, "GET", "/v1/auth/approvals")) as { approvals: { id: string }[] }).approvals;

/** The new device's e-mail login up to its code step: the number it shows for approval. */
async function numberShown(page: Page): Promise<number> {
  await toCodeStep(page, start.origin, EMAIL);
  return Number(await page.getByLabel("Number", { exact: true }).textContent());
}

/** The login approval card, found in any language. */
const approvalCard = (page: Page) => page.locator(".tw-approval-card");
/** What the app shell does on the window event: reads the approvals again at once. */
const checkLogins = (page: Page) => page.evaluate(() => window.dispatchEvent(new Event("tw-check-logins")));

/**
 * Shoots "<screen>-<lang>-<theme>.png" of A1's page in each look, redrawn in place (the card stays open),
 * after `reach` has brought the card to the state in that look's language.
 */
async function shootLooks(a1: Client, screen: string, reach: (lang: "en" | "ar") => Promise<void> = async () => undefined): Promise<void> {
  for (const { lang, theme } of LOOKS) {
    await inSettings(a1, (harness, look: { lang: "en" | "ar"; theme: "vault" | "daylight" }) => harness.look(look.lang, look.theme), { lang, theme });
    await a1.page.locator(".tw-settings").waitFor();
    await reach(lang);
    await a1.page.evaluate(() => document.fonts.ready);
    expect(await a1.page.evaluate(() => document.documentElement.dir)).toBe(lang === "ar" ? "rtl" : "ltr");
    await a1.page.screenshot({ path: `${SHOTS}/${screen}-${lang}-${theme}.png` });
  }
  await inSettings(a1, (harness) => harness.look("en", "vault"));
}

test("a wrong number on A1's card stops A2's login for good; the right one lets a new login in", async () => {
  const { a1, userId } = await aliceOnA1();
  const a2 = await newDevice();
  const page = a1.page;
  const card = approvalCard(page);

  const number = await numberShown(a2.page);
  expect(number).toBeGreaterThanOrEqual(10);
  await checkLogins(page);
  await card.getByText("Log in on another device?").waitFor(SOON);
  await shootLooks(a1, "approval-card");
  // A malformed entry sends nothing; the card stays open for another try.
  const malformed = "Type the 2-digit number shown on that device.";
  const before = (await world.service.requests()).length;
  await card.getByLabel("Number").fill("7");
  await card.getByRole("button", { name: "Log in" }).click();
  await card.getByText(malformed).waitFor();
  await shootLooks(a1, "approval-card-malformed", async (lang) => {
    await card.locator("input").fill("07");
    await card.locator("button[type=submit]").click();
    const said = expect.poll(() => card.locator(".tw-tf-hint-error").textContent());
    await (lang === "en" ? said.toBe(malformed) : said.not.toBe(malformed));
  });
  expect((await world.service.requests()).slice(before).filter(({ path }) => path.startsWith("/v1/auth/approvals/"))).toEqual([]);

  const [ask] = await listedApprovals(userId);
  await card.getByLabel("Number").fill(String(number === 99 ? 98 : number + 1));
  await card.getByRole("button", { name: "Log in" }).click();
  await card.getByText("That number doesn’t match, so the login was stopped.").waitFor();
  // The card closes itself 4.5 s later: read it before the picture, which a loaded machine makes slow.
  expect(await card.getByRole("button", { name: "Log in" }).isDisabled({ timeout: 2_000 })).toBe(true);
  await page.screenshot({ path: `${SHOTS}/approval-card-wrong-en-vault.png` });
  await card.waitFor({ state: "detached", timeout: 10_000 });
  await a2.page.getByText("The login was refused on your other device. Go back to try again.").waitFor(SOON);
  expect(await a2.page.getByLabel("Number", { exact: true }).count()).toBe(0);
  // Not even the right number lets that login in now, and A1 is not asked again.
  expect(await listedApprovals(userId)).toEqual([]);
  expect(await asAccount(userId, "POST", `/v1/auth/approvals/${ask!.id}`, { number })).toMatchObject({ error: { code: "approval_gone" } });
  await checkLogins(page);
  await page.waitForTimeout(1000);
  expect(await card.count()).toBe(0);
  expect(await heading(a2.page, "Open your messages").count()).toBe(0);
  expect(await sessionsOf(userId)).toHaveLength(1);

  // A new login: the right number lets it in, confirmed.
  const again = await numberShown(a2.page);
  await checkLogins(page);
  await card.getByText("Log in on another device?").waitFor(SOON);
  await card.getByLabel("Number").fill(String(again));
  await card.getByRole("button", { name: "Log in" }).click();
  await card.getByText("Done. That device is logging in.").waitFor();
  await page.screenshot({ path: `${SHOTS}/approval-card-done-en-vault.png` });
  await card.waitFor({ state: "detached", timeout: 10_000 });
  await heading(a2.page, "Open your messages").waitFor(SOON);
  const sessions = await sessionsOf(userId);
  expect(sessions).toHaveLength(2);
  expect(sessions.every((each) => each.confirmed)).toBe(true);
});

/** The QR login code the new device's start page shows for pasting. */
async function loginCode(page: Page): Promise<string> {
  await page.goto(`${start.origin}/`);
  await heading(page, "Log in to Velmor").waitFor();
  const code = page.getByLabel("Login code");
  await expect.poll(async () => (await code.textContent())?.split(".")[1]?.length ?? 0, SOON).toBe(43);
  return (await code.textContent())!;
}

/** A1 opens the program's "/qr" page with the code in its fragment, in the look given. */
async function openQr(a1: Client, fragment: string, look: { lang: string; theme: string } = { lang: "en", theme: "vault" }): Promise<void> {
  await a1.page.evaluate((record) => localStorage.setItem("tw-appearance", record), JSON.stringify(look));
  await a1.page.goto("about:blank");
  await a1.page.goto(`${world.pages.origin}/harness/qr/${fragment}`);
  await a1.page.locator("main.tw-page").waitFor();
}

/** The chats page of a device that got the history key on its way in: no unlock step, no "Old chats". */
async function inChatsWithKey(page: Page): Promise<void> {
  await page.waitForURL(`${start.origin}/chats/`, SOON);
  await page.locator(".tw-signed-in").waitFor({ state: "attached" });
  await page.waitForTimeout(300);
  expect(await page.getByRole("region", { name: "Old chats" }).count()).toBe(0);
}

/** The chats page's shell, past the first-run name form of an account that has no name yet. */
async function inShell(page: Page): Promise<void> {
  await page.locator(".tw-name-form, .tw-shell").first().waitFor(SOON);
  if ((await page.locator(".tw-name-form").count()) > 0) await nameYourself(page, "Alice");
}

/** A1 back on the settings page after another page of its origin. */
async function backToSettings(a1: Client, userId: string, shown: ShownSettings): Promise<void> {
  await a1.page.evaluate(() => localStorage.removeItem("tw-appearance"));
  await a1.page.goto(`${world.pages.origin}/harness/settings/`);
  await a1.page.waitForFunction(() => "velmorHarness" in window);
  await a1.run((harness, id: string) => harness.resume(id), userId);
  await showSettings(a1, shown);
}

test('"/qr" hands new devices the history key; logging out one device, then all others, sends their pages to "/"', async () => {
  const { a1, userId, shown } = await aliceOnA1();
  const [a2, a3] = [await newDevice(), await newDevice()];
  const qrAddress = () => `${world.pages.origin}/qr`;

  // "/qr" in each look: no code, the ask, and "No", which sends nothing.
  const refused = await loginCode(a2.page);
  for (const look of LOOKS) {
    await openQr(a1, "", look);
    const said = a1.page.locator("main.tw-page p");
    await said.waitFor();
    if (look.lang === "en") expect(await said.textContent()).toBe("This isn’t a login code.");
    expect(a1.page.url()).toBe(qrAddress());
    await a1.page.screenshot({ path: `${SHOTS}/qr-bad-${look.lang}-${look.theme}.png` });
    await openQr(a1, `#${refused}`, look);
    await a1.page.locator(".tw-qr-approve button").first().waitFor(SOON);
    expect(a1.page.url()).toBe(qrAddress());
    await a1.page.screenshot({ path: `${SHOTS}/qr-ask-${look.lang}-${look.theme}.png` });
    const before = (await world.service.requests()).length;
    await a1.page.locator(".tw-qr-approve button").last().click();
    await a1.page.locator(".tw-qr-approve").waitFor({ state: "detached" });
    if (look.lang === "en") await a1.page.getByText("Not approved. Nothing happened.").waitFor();
    await a1.page.screenshot({ path: `${SHOTS}/qr-refused-${look.lang}-${look.theme}.png` });
    // The new device's own status polls go on unauthenticated beside this.
    const fromA1 = (await world.service.requests()).slice(before).filter(({ path, authorized }) => authorized && path.startsWith("/v1/auth/qr/"));
    expect(fromA1).toEqual([]);
  }

  // "Yes, log in": each new device reaches its chats with the history key, as a confirmed device.
  for (const [index, device] of [a2, a3].entries()) {
    await openQr(a1, `#${await loginCode(device.page)}`);
    await a1.page.getByRole("button", { name: "Yes, log in" }).click();
    await a1.page.getByText("Done. The new device is logging in.").waitFor(SOON);
    if (index === 0) await a1.page.screenshot({ path: `${SHOTS}/qr-done-en-vault.png` });
    await inChatsWithKey(device.page);
    await inShell(device.page);
  }

  // Log out one of them, then all others: each page lands on the start page.
  await backToSettings(a1, userId, shown);
  const logOutOne = a1.page.getByRole("button", { name: "Log out this device" });
  await expect.poll(() => logOutOne.count(), SOON).toBe(2);
  await logOutOne.first().click();
  await expect.poll(() => logOutOne.count(), SOON).toBe(1);
  const landed = () => [a2, a3].filter(({ page }) => page.url() === `${start.origin}/`).length;
  await expect.poll(landed, { timeout: 60_000 }).toBe(1);
  await a1.page.getByRole("button", { name: "Log out all other devices" }).click();
  await expect.poll(() => logOutOne.count(), SOON).toBe(0);
  await expect.poll(landed, { timeout: 60_000 }).toBe(2);
  for (const { page } of [a2, a3]) await heading(page, "Log in to Velmor").waitFor();
  expect(await sessionsOf(userId)).toHaveLength(1);
});

/** A new recovery key made in A1's account section: the text it showed before "Done". */
async function makeRecoveryKey(page: Page): Promise<string> {
  await section(page, "Recovery key").getByRole("button", { name: "Make a new one" }).click();
  await page.getByRole("dialog").getByRole("button", { name: "Make new key" }).click();
  const shownKey = section(page, "Recovery key").getByLabel("Recovery key");
  await shownKey.waitFor(SOON);
  const recoveryKey = (await shownKey.textContent())!;
  expect(recoveryKey).toMatch(/^([0-9A-HJKMNP-TV-Z]{4}-){7}[0-9A-HJKMNP-TV-Z]{4}$/);
  await section(page, "Recovery key").getByRole("button", { name: "Done" }).click();
  await expect.poll(() => statusLine(page).textContent()).toBe("New recovery key saved. The old one no longer works.");
  return recoveryKey;
}

test("a new recovery key made on A1 opens the history key on a third profile, and the one before it no longer does", async () => {
  const { a1, shown } = await aliceOnA1();
  await showSettings(a1, { ...shown, initialSection: "account" });
  const replaced = await makeRecoveryKey(a1.page);
  const recoveryKey = await makeRecoveryKey(a1.page);
  expect(recoveryKey).not.toBe(replaced);

  const a3 = await newDevice();
  await toCodeStep(a3.page, start.origin, EMAIL);
  await a3.page.getByLabel("Code", { exact: true }).fill(await latestCode(world.service, EMAIL));
  await heading(a3.page, "Open your messages").waitFor(SOON);
  await a3.page.getByLabel("Recovery key").fill(replaced);
  await a3.page.getByRole("button", { name: "Use recovery key" }).click();
  await a3.page.getByText("That recovery key doesn’t match. Check it and try again.").waitFor(SOON);
  await a3.page.getByLabel("Recovery key").fill(recoveryKey);
  await a3.page.getByRole("button", { name: "Use recovery key" }).click();
  await inChatsWithKey(a3.page);
});
