// The chats page as a user meets it, in Chromium against the local service over TLS: the real vault, core
// and engine in the page (the fake shell carries its bridges), and other users on the engine page who write.
// One journey: each test goes on from where the one before left the account.
import { resolve } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, test } from "vitest";
import { startChromium, type Browser } from "../browser/chromium";
import { FakeShell } from "../browser/fake-shell";
import { servePages, type PageServer } from "../browser/page-server";
import { watchPolicy, type Watch } from "../browser/policy-watch";
import { startWorld, type Client, type World } from "../engine-browser/world";
import { heading, nameYourself, signUp } from "../session-browser/journey-steps";

const DIST = resolve(process.env.VELMOR_UI_DIST ?? "../build/ui-dist");

interface Profile {
  browser: Browser;
  shell: FakeShell;
  watch: Watch;
  page: Page;
}

let world: World;
let pages: PageServer;
let ann: Profile;
let bob: Client;
let annId = "";

async function openProfile(): Promise<Profile> {
  const browser = await startChromium();
  const watch = await watchPolicy(browser.context);
  const shell = new FakeShell(world.service.shellOptions());
  await shell.install(browser.context);
  return { browser, shell, watch, page: await browser.context.newPage() };
}

/** Another user on the engine page, a contact of ann's unless told otherwise. */
async function writer(username: string, contact = true): Promise<Client> {
  const tokens = await world.account(username);
  if (contact) await world.control("POST", "/test/contacts", { userId: tokens.userId, otherId: annId });
  return world.client(username, tokens);
}

/** The writer's direct chat with ann, opened on its side, and a text sent in it. */
function write(client: Client, text: string): Promise<string> {
  return client.run(
    async ({ engine }, given: { text: string }) => {
      const chat = await engine.openChatWithUsername("ann");
      await engine.sendText(chat, given.text);
      return chat.id;
    },
    { text },
  );
}

const row = (page: Page, name: string) => page.locator(".tw-chat-row", { hasText: name });
const title = (page: Page) => page.evaluate(() => document.title);

beforeAll(async () => {
  world = await startWorld();
  pages = await servePages(DIST);
  ann = await openProfile();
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
    await expect.poll(() => shell.badge).toBe(0);
    await page.getByText("No chats yet. Tap ✎ to start one.").waitFor();
    const { accessToken } = (await world.control("POST", "/test/sessions/access-token", { username: "ann" })) as { accessToken: string };
    const me = await fetch(`${world.service.apiBase}/v1/accounts/me`, { headers: { Authorization: `Bearer ${accessToken}` } });
    annId = ((await me.json()) as { id: string }).id;
    expect(annId).not.toBe("");
  });

  test("a message from a contact shows unread in the row, the title and the launcher badge, and opening it clears them", async () => {
    const { page, shell } = ann;
    bob = await writer("bob");
    await write(bob, "hello ann");
    const bobRow = row(page, "@bob");
    await bobRow.waitFor({ timeout: 30_000 });
    await expect.poll(() => bobRow.locator(".tw-chat-row-preview").textContent()).toBe("hello ann");
    await expect.poll(() => title(page)).toBe("(1) Velmor");
    await expect.poll(() => shell.badge).toBe(1);
    await page.getByRole("button", { name: "New from @bob" }).waitFor();

    await bobRow.click();
    await expect.poll(() => title(page)).toBe("Velmor");
    await expect.poll(() => shell.badge).toBe(0);
    expect(await page.locator(".tw-shell").getAttribute("data-open")).toBe("true");
  });
});
