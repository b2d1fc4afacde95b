// The chats page as a user meets it, in Chromium against the local service over TLS: the real vault, core
// and engine in the page (the fake shell carries its bridges), and other users on the engine page who write.
// One journey: each test goes on from where the one before left the account.
import { resolve } from "node:path";
import type { Locator, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, test } from "vitest";
import { LOOKS, openWithAppearance } from "../browser/appearance";
import { openProfile, type Profile } from "../browser/browser-profile";
import { servePages, type PageServer } from "../browser/page-server";
import { startWorld, type Client, type World } from "../engine-browser/world";
import { heading, nameYourself, signUp } from "../session-browser/journey-steps";

const DIST = resolve(process.env.VELMOR_UI_DIST ?? "../build/ui-dist");

let world: World;
let pages: PageServer;
let ann: Profile;
let bob: Client;
/** The account the page is signed in to, whom the writers write to. */
const reader = { id: "", username: "ann" };
let bobChat = "";

/** Another user on the engine page, a contact of the reader's unless told otherwise. */
async function writer(username: string, contact = true): Promise<Client> {
  const tokens = await world.account(username);
  if (contact) await world.control("POST", "/test/contacts", { userId: tokens.userId, otherId: reader.id });
  return world.client(username, tokens);
}

/** The writer's direct chat with the reader, opened on its side, and a text sent in it. */
function write(client: Client, text: string): Promise<string> {
  return client.run(
    async ({ engine }, given: { text: string; to: string }) => {
      const chat = await engine.openChatWithUsername(given.to);
      await engine.sendText(chat, given.text);
      return chat.id;
    },
    { text, to: reader.username },
  );
}

const row = (page: Page, name: string) => page.locator(".tw-chat-row", { hasText: name });
const title = (page: Page) => page.evaluate(() => document.title);
// A row is a button, whose children have no roles of their own: its marks are found by their labels.
const mark = (chatRow: Locator, label: string) => chatRow.locator(`[aria-label="${label}"]`);
const SOON = { timeout: 15_000 };

async function accessTokenOf(username: string): Promise<string> {
  return ((await world.control("POST", "/test/sessions/access-token", { username })) as { accessToken: string }).accessToken;
}

async function userIdOf(username: string): Promise<string> {
  const me = await fetch(`${world.service.apiBase}/v1/accounts/me`, { headers: { Authorization: `Bearer ${await accessTokenOf(username)}` } });
  return ((await me.json()) as { id: string }).id;
}

/** Loads the page afresh at the path (a change of the fragment alone would not). */
async function startAt(page: Page, path: string): Promise<void> {
  await page.goto("about:blank");
  await page.goto(`${pages.origin}${path}`);
}

beforeAll(async () => {
  world = await startWorld();
  pages = await servePages(DIST);
  ann = await openProfile(world.service.shellOptions());
  // The pages' proof of work stays cheap; its cost is measured in bench/pow.
  await world.control("POST", "/test/pow", { difficulty: 8 });
});

afterAll(async () => {
  await ann?.browser.close();
  await pages?.close();
  await world?.close();
});

afterEach(() => {
  expect(ann.watch.violations).toEqual([]);
  expect(ann.watch.errors).toEqual([]);
  expect(world.problems()).toEqual([]);
});

describe("the chats page", () => {
  test("a new user signs up, names themself and reaches the shell with nothing unread", async () => {
    const { page, shell } = ann;
    await signUp(page, pages.origin, world.service, "ann@example.test", "ann");
    await heading(page, "Your name").waitFor({ timeout: 45_000 });
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByText("Enter your first name.").waitFor();
    await nameYourself(page, "Ann");
    await heading(page, "Chats").waitFor();
    expect(await title(page)).toBe("Velmor");
    await expect.poll(() => shell.badge, SOON).toBe(0);
    await page.getByText("No chats yet. Tap ✎ to start one.").waitFor();
    reader.id = await userIdOf("ann");
    expect(reader.id).not.toBe("");
  });

  test("a message from a contact shows unread in the row, the title and the launcher badge, and opening it clears them", async () => {
    const { page, shell } = ann;
    bob = await writer("bob");
    bobChat = await write(bob, "hello ann");
    const bobRow = row(page, "@bob");
    await bobRow.waitFor({ timeout: 30_000 });
    await expect.poll(() => bobRow.locator(".tw-chat-row-preview").textContent(), SOON).toBe("hello ann");
    await expect.poll(() => title(page), SOON).toBe("(1) Velmor");
    await expect.poll(() => shell.badge, SOON).toBe(1);
    await page.getByRole("button", { name: "New from @bob" }).waitFor();
    // A new start counts it again, from the chat's archive.
    await startAt(page, "/chats/");
    await expect.poll(() => title(page), SOON).toBe("(1) Velmor");

    await bobRow.click();
    await expect.poll(() => title(page), SOON).toBe("Velmor");
    await expect.poll(() => shell.badge, SOON).toBe(0);
    expect(await page.locator(".tw-shell").getAttribute("data-open")).toBe("true");
  });

  test("the chat menu pins, mutes, marks unread and archives, each read back from the page", async () => {
    const { page } = ann;
    const bobRow = row(page, "@bob");
    const menu = async (item: string) => {
      await bobRow.click({ button: "right" });
      await page.getByRole("menu", { name: "Chat options" }).getByRole("menuitem", { name: item }).click();
    };
    await menu("Pin");
    await mark(bobRow, "Pinned").waitFor();
    await menu("Mute");
    await mark(bobRow, "Muted").waitFor();
    await menu("Unmute");
    await mark(bobRow, "Muted").waitFor({ state: "detached" });
    await menu("Mark as unread");
    // The open chat shows no dot: the menu tells the mark, once the list has been read again.
    const items = async () => {
      await bobRow.click({ button: "right" });
      const names = await page.getByRole("menu", { name: "Chat options" }).getByRole("menuitem").allTextContents();
      await page.keyboard.press("Escape");
      await page.getByRole("menu").waitFor({ state: "detached" });
      return names;
    };
    await expect.poll(items, SOON).toContain("Mark as read");
    await menu("Archive");
    await page.getByRole("tab", { name: /Archived/ }).waitFor();
    expect(await bobRow.count()).toBe(0);
    await page.getByRole("tab", { name: /Archived/ }).click();
    await menu("Unarchive");
    // The archived folder closes by itself once it is empty.
    await page.getByRole("tab", { name: /Archived/ }).waitFor({ state: "detached" });
    await bobRow.waitFor();
  });

  test("a stranger's message is a request: no notice, and once archived the \"Message requests\" row leads to it", async () => {
    const { page } = ann;
    const carol = await writer("carol", false);
    await write(carol, "hi, it's carol");
    const carolRow = row(page, "@carol");
    await carolRow.waitFor({ timeout: 30_000 });
    await expect.poll(() => carolRow.locator(".tw-chat-row-preview").textContent(), SOON).toBe("Message request");
    expect(await page.getByRole("button", { name: "New from @carol" }).count()).toBe(0);
    await carolRow.click({ button: "right" });
    await page.getByRole("menuitem", { name: "Archive" }).click();
    const requests = row(page, "Message requests");
    await requests.waitFor();
    expect(await requests.locator(".tw-chat-row-preview").textContent()).toBe("1 from people you haven’t chatted with");
    await requests.click();
    await carolRow.waitFor();
    await page.getByRole("tab", { name: "Chats" }).click();
  });

  test("deleting a chat asks first and can delete it for the peer too", async () => {
    const { page } = ann;
    const bobRow = row(page, "@bob");
    await bobRow.click({ button: "right" });
    await page.getByRole("menuitem", { name: "Delete chat" }).click();
    const dialog = page.getByRole("dialog", { name: "Delete this chat?" });
    const box = dialog.getByRole("checkbox", { name: "Also delete for @bob" });
    expect(await box.isChecked()).toBe(false);
    await box.check();
    await dialog.getByRole("button", { name: "Delete" }).click();
    await bobRow.waitFor({ state: "detached" });
    // The peer's archive of the chat was cleared too.
    const bobArchive = () => bob.run(async ({ engine }, chatId: string) => (await engine.archivePage(chatId)).entries.length, bobChat);
    await expect.poll(bobArchive, SOON).toBe(0);
  });

  test("\"#with=\" opens the start-as choice: as oneself or anonymously; a name outside the rule stays in the address", async () => {
    const { page } = ann;
    await writer("dan");
    await writer("erin");
    await startAt(page, "/chats/#with=dan");
    const asMe = page.getByRole("dialog", { name: "Message @dan" });
    await asMe.getByRole("button", { name: /As me/ }).click();
    await row(page, "@dan").waitFor({ timeout: 30_000 });
    expect(page.url()).toBe(`${pages.origin}/chats/`);
    expect(await page.locator(".tw-shell").getAttribute("data-open")).toBe("true");

    // A deep link while the page is shown changes only the fragment.
    await page.evaluate(() => (window.location.hash = "#with=erin"));
    await page.getByRole("dialog", { name: "Message @erin" }).getByRole("button", { name: /Anonymously/ }).click();
    await mark(row(page, "@erin"), "You’re anonymous").waitFor({ timeout: 30_000 });

    await startAt(page, "/chats/#with=ab");
    await heading(page, "Chats").waitFor();
    await page.waitForTimeout(500);
    expect(await page.getByRole("dialog").count()).toBe(0);
    expect(page.url()).toBe(`${pages.origin}/chats/#with=ab`);
  });

  test("search finds listed chats and other people, and the new-chat dialog opens a chat by user name", async () => {
    const { page } = ann;
    await writer("gwen");
    const field = page.getByRole("searchbox", { name: "Search" });
    await page.keyboard.press("Control+K");
    await expect.poll(() => page.evaluate(() => document.activeElement?.id)).toBe("chat-search");
    await field.fill("@da");
    const results = page.getByRole("region", { name: "Search results" });
    await results.getByText("@dan").waitFor();
    await field.fill("gwen");
    await results.getByText("@gwen").waitFor(SOON);
    await field.fill("");
    await page.getByRole("button", { name: "New chat" }).click();
    const dialog = page.getByRole("dialog", { name: "New chat" });
    await dialog.getByLabel("Search people").fill("gwen");
    await dialog.getByText("@gwen").waitFor(SOON);
    await page.keyboard.press("Enter");
    await page.getByRole("dialog", { name: "Message @gwen" }).getByRole("button", { name: /As me/ }).click();
    await row(page, "@gwen").waitFor(SOON);
  });

  test("\"#chat=official\" opens the channel; its first fetch raises no notice, a later message does", async () => {
    const { page } = ann;
    await startAt(page, "/chats/#chat=official");
    await page.getByText("No official messages yet.").waitFor();
    await page.getByRole("button", { name: "Back to chats" }).click();
    const { id } = (await world.control("POST", "/test/official", { body: "Welcome to **Velmor**" })) as { id: string };
    const official = page.locator(".tw-chat-row", { has: page.locator('[aria-label="Official"]') });
    await official.waitFor({ timeout: 30_000 });
    await page.getByRole("button", { name: "New from Velmor" }).waitFor();
    await official.click();
    await page.locator(`#official-${id}`, { hasText: "Welcome to Velmor" }).waitFor();
    // A new page's first fetch raises none, however many messages it finds.
    await startAt(page, "/chats/");
    await official.waitFor();
    await page.waitForTimeout(1000);
    expect(await page.getByRole("button", { name: "New from Velmor" }).count()).toBe(0);
  });

  test("in the background a message is a desktop notification by the preview mode (the sender's name), without the in-app notice", async () => {
    const { page, shell } = ann;
    await page.evaluate(() => Object.defineProperty(document, "hasFocus", { value: () => false }));
    const before = shell.notifications.length;
    const badgeBefore = shell.badge ?? 0;
    await write(await writer("fay"), "a quiet hello");
    await expect.poll(() => shell.notifications.slice(before), SOON).toEqual([{ title: "@fay" }]);
    expect(await page.getByRole("button", { name: "New from @fay" }).count()).toBe(0);
    await expect.poll(() => shell.badge, SOON).toBe(badgeBefore + 1);
    await startAt(page, "/chats/");
  });

  test("an unconfirmed login sees only its warning, and the page reloads once another device confirms it", async () => {
    const { page } = ann;
    const accessToken = await accessTokenOf("ann");
    await world.control("POST", "/test/sessions/confirm", { accessToken, confirmed: false });
    await startAt(page, "/chats/");
    await page.getByText("Confirm this login from one of your other devices.").waitFor();
    expect(await page.getByRole("search").count()).toBe(0);
    expect(await page.locator(".tw-chat-row").count()).toBe(0);
    await world.control("POST", "/test/sessions/confirm", { accessToken, confirmed: true });
    await page.getByRole("search").waitFor(SOON);
    await row(page, "@dan").waitFor();
  });

  test("with a passcode the page locks itself after the idle time, on the page clock", async () => {
    const { page } = ann;
    await page.getByRole("button", { name: "Settings" }).click();
    await page.getByRole("button", { name: /Passcode lock/ }).click();
    await page.getByRole("button", { name: "Set a passcode" }).click();
    await page.getByLabel("New passcode").fill("2468");
    await page.getByLabel("Type it again").fill("2468");
    await page.getByRole("button", { name: "Save passcode" }).click();
    await page.getByLabel("Auto-lock").selectOption({ label: "1 min" });
    await page.clock.install();
    await startAt(page, "/chats/");
    await heading(page, "Locked").waitFor();
    await page.getByLabel("Passcode").fill("2468");
    await page.getByRole("button", { name: "Unlock" }).click();
    await heading(page, "Chats").waitFor();
    await page.clock.fastForward(50_000);
    expect(await heading(page, "Chats").count()).toBe(1);
    await page.clock.fastForward(20_000);
    await heading(page, "Locked").waitFor();
    await page.getByLabel("Passcode").fill("2468");
    await page.getByRole("button", { name: "Unlock" }).click();
    await row(page, "@dan").waitFor();
  });
});

/** What a sign-out must leave: the start page, and no marker, token or vault. */
async function expectSignedOut(profile: Profile): Promise<void> {
  const { page, shell } = profile;
  await expect.poll(() => page.url(), { timeout: 30_000 }).toBe(`${pages.origin}/`);
  await heading(page, "Log in to Velmor").waitFor();
  expect(await page.evaluate(() => localStorage.getItem("velmor.signed-in"))).toBeNull();
  expect(shell.keychain.has("refresh-token")).toBe(false);
  expect(shell.badge).toBe(0);
  const databases = await page.evaluate(async () => (await indexedDB.databases()).map((database) => database.name));
  expect(databases).not.toContain("tarnwick-vault");
}


describe("signing out", () => {
  test("a \"tw-signed-out\" signs out once even when the logout request fails", async () => {
    await world.control("POST", "/test/faults", { method: "POST", path: "/v1/auth/logout", status: 500 });
    await ann.page.evaluate(() => window.dispatchEvent(new Event("tw-signed-out")));
    await expectSignedOut(ann);
    const logouts = (await world.service.requests()).filter(({ path }) => path === "/v1/auth/logout");
    expect(logouts).toHaveLength(1);
  });

  test("device keys the service no longer knows: \"Log in again\" signs out", async () => {
    const { page } = ann;
    await signUp(page, pages.origin, world.service, "gus@example.test", "gus");
    await nameYourself(page, "Gus");
    const token = await accessTokenOf("gus");
    const device = await fetch(`${world.service.apiBase}/v1/devices/me`, { headers: { Authorization: `Bearer ${token}` } });
    const { deviceId } = (await device.json()) as { deviceId: string };
    await world.control("POST", "/test/devices/deregister", { deviceId });
    await startAt(page, "/chats/");
    await heading(page, "Log in again").waitFor();
    await page.getByRole("button", { name: "Log in again" }).click();
    await expectSignedOut(ann);
  });

  test("an encryption set-up that fails offers \"Log out\"", async () => {
    const { page } = ann;
    await signUp(page, pages.origin, world.service, "hal@example.test", "hal");
    await nameYourself(page, "Hal");
    await world.control("POST", "/test/faults", { method: "GET", path: "/v1/devices/key-packages/count", status: 500 });
    await startAt(page, "/chats/");
    await page.getByText("Encryption could not start. Try reloading.").waitFor();
    await page.getByRole("button", { name: "Log out" }).click();
    await expectSignedOut(ann);
  });
});

// Screenshots of the page's states in both languages and palettes, written only where VELMOR_UI_SCREENSHOTS
// names a folder (ctest sets it to the build tree).
const SHOTS = process.env.VELMOR_UI_SCREENSHOTS;

describe.runIf(SHOTS)("screenshots", () => {
  test("of the name form, the shell's list, menu, dialogs and notices, an unconfirmed login, a narrow window and the cards", async () => {
    const { page } = ann;
    const shot = (name: string, look: (typeof LOOKS)[number]) =>
      page.screenshot({ path: `${SHOTS}/${name}-${look.lang}-${look.theme}.png` });
    const rows = page.locator(".tw-chat-row");
    await signUp(page, pages.origin, world.service, "ivy@example.test", "ivy");
    for (const look of LOOKS) {
      await openWithAppearance(page, pages.origin, "/chats/", look);
      await page.locator(".tw-name-form").waitFor();
      await shot("chats-name-form", look);
    }
    await nameYourself(page, "Ivy");
    Object.assign(reader, { id: await userIdOf("ivy"), username: "ivy" });
    const jay = await writer("jay");
    const kim = await writer("kim", false);
    await write(jay, "Are we still on for Friday? I booked the table for eight.");
    await write(kim, "Hello! We met at the conference.");
    await rows.nth(2).waitFor({ timeout: 30_000 });
    const liv = await writer("liv");
    await write(liv, "**Shipping** today 🎉");
    await rows.nth(3).waitFor({ timeout: 30_000 });
    await world.control("POST", "/test/official", { body: "Velmor 2 is here: faster search and **folders**." });

    for (const look of LOOKS) {
      await openWithAppearance(page, pages.origin, "/chats/", look);
      await rows.nth(3).waitFor({ timeout: 30_000 });
      // The counts stand once the page has read since when this device counts messages as new.
      await expect.poll(() => title(page), SOON).toMatch(/^\(\d+\) /);
      await page.waitForTimeout(300);
      await shot("chats-list", look);
      await rows.last().click({ button: "right" });
      await page.locator(".tw-menu").waitFor();
      await shot("chats-menu", look);
      await page.locator(".tw-menu-item-danger").click();
      await page.locator(".tw-check-row").waitFor();
      await shot("chats-delete", look);
      await page.keyboard.press("Escape");
      await rows.last().click();
      await page.waitForTimeout(300);
      await shot("chats-open", look);
      await page.setViewportSize({ width: 600, height: 760 });
      await shot("chats-narrow-open", look);
      await page.locator(".tw-shell-main button").first().click();
      await page.waitForTimeout(200);
      await shot("chats-narrow-list", look);
      await page.setViewportSize({ width: 1180, height: 760 });
    }

    // A notice for a message in the open window.
    await openWithAppearance(page, pages.origin, "/chats/", LOOKS[0]);
    await rows.nth(3).waitFor({ timeout: 30_000 });
    await write(jay, "One more thing: bring the tickets.");
    await page.locator(".tw-in-app-notice").waitFor(SOON);
    await shot("chats-notice", LOOKS[0]);

    const token = await accessTokenOf("ivy");
    await world.control("POST", "/test/sessions/confirm", { accessToken: token, confirmed: false });
    for (const look of LOOKS) {
      await openWithAppearance(page, pages.origin, "/chats/", look);
      await page.locator(".tw-shell-unconfirmed").waitFor();
      await shot("chats-unconfirmed", look);
    }
    await world.control("POST", "/test/sessions/confirm", { accessToken: token, confirmed: true });
    for (const look of LOOKS) {
      await world.control("POST", "/test/faults", { method: "GET", path: "/v1/devices/key-packages/count", status: 500 });
      await openWithAppearance(page, pages.origin, "/chats/", look);
      await page.locator(".tw-card").waitFor();
      await shot("chats-failed", look);
    }
  });
});
