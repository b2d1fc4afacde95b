// A business card and quick replies between real clients of the business page over the local
// service: the owner publishes the card and saves quick replies in the editor; a peer in another time
// zone, its page clock pinned, sees "About", the open state, the away note and the info panel's
// hours, and no card a minute after the take-down; another device of the owner offers the replies in
// its composer, and the service holds them sealed. Writes screenshots of the chat view's business
// parts in both languages and palettes.
import { createDecipheriv, hkdfSync } from "node:crypto";
import type { Page } from "playwright-core";
import { expect, test } from "vitest";
import { LOOKS } from "../browser/appearance";
import { expectConverged, openChatWith } from "../engine-browser/chat-checks";
import { harnessRunner, worldOfFile, type Client } from "../engine-browser/clients";
import { SHOTS } from "../browser/screenshots";
import type { BusinessHarness } from "../harness/business/main";

const world = worldOfFile("business");

/** Monday 28 December 2026 in Berlin (UTC+1): 10:00 and 12:30 there. */
const BERLIN_10_00 = new Date("2026-12-28T09:00:00Z");
const BERLIN_12_30 = new Date("2026-12-28T11:30:00Z");
/** The peer's own zone, where 12:30 in Berlin is already Tuesday. */
const PEER_ZONE = "Pacific/Kiritimati";

const TEXTS = {
  address: "Unter den Linden 5, 10117 Berlin",
  intro: "Fresh bread every morning.\nOrders by noon, see <b>https://example.com</b> :bread:",
  greeting: "Hello! Tell us what you would like.",
  away: "We are closed now; we answer once we open.",
};

const on = harnessRunner<BusinessHarness>();

const composer = (page: Page) => page.getByRole("textbox", { name: "Message" });

async function showChat(client: Client, chatId: string): Promise<Page> {
  await on(client, (harness, id: string) => harness.showChat(id), chatId);
  await composer(client.page).or(client.page.getByRole("region", { name: "Message request" })).waitFor();
  return client.page;
}

async function showEditor(client: Client): Promise<Page> {
  await on(client, (harness) => harness.showEditor());
  await client.page.getByRole("heading", { name: "Opening hours" }).waitFor();
  return client.page;
}

/** Screenshots "<screen>-<lang>-<theme>.png" of the page once `reach` has brought each look to its state. */
async function shoot(client: Client, screen: string, reach: () => Promise<unknown>): Promise<void> {
  for (const { lang, theme } of LOOKS) {
    await on(client, (harness, look: { lang: "en"; theme: "vault" }) => harness.look(look.lang, look.theme), { lang, theme } as never);
    await reach();
    await client.page.evaluate(() => document.fonts.ready);
    await client.page.screenshot({ path: `${SHOTS}/${screen}-${lang}-${theme}.png` });
  }
  await on(client, (harness) => harness.look("en", "vault"));
}

/** A GET of the service as the user, with a fresh access token. */
async function getAs<T>(userId: string, path: string): Promise<{ status: number; body: T }> {
  const { accessToken } = await world.control<{ accessToken: string }>("POST", "/test/sessions/access-token", { userId });
  const response = await fetch(`${world.service.apiBase}${path}`, { headers: { Authorization: `Bearer ${accessToken}` } });
  return { status: response.status, body: (await response.json()) as T };
}

const historyKeyOf = (client: Client) =>
  on(client, async (harness) => harness.base64url.encode((await harness.vault.vault.read()).historyKey!));

test("a card published in the editor: About, the open state in the card's zone, the away note and the hours; gone a minute after the take-down", async () => {
  const [alice, bob] = [await world.account("alice"), await world.account("bob")];
  const [a1, b1] = await Promise.all([world.client("a1", alice), world.client("b1", bob, { timezoneId: PEER_ZONE })]);
  const chatId = await openChatWith(b1, "alice");
  await expectConverged(world, [a1, b1], chatId, [alice.userId, bob.userId]);

  // Alice holds Bob's request: his card's "About" stands while closed, his away note never does.
  const bobCard = { hours: [{ day: 1, open: "14:00", close: "18:00" }], timezone: "Europe/Berlin", intro: "Bike repairs.", away: "Back at two." };
  await world.control("POST", "/test/business", { userId: bob.userId, card: bobCard });
  await a1.page.clock.setFixedTime(BERLIN_12_30);
  const requested = await showChat(a1, chatId);
  await requested.getByRole("region", { name: "About @bob" }).getByText("Closed · opens Monday 14:00").waitFor();
  expect(await requested.locator(".tw-business-away").count()).toBe(0);

  const editor = await showEditor(a1);
  await editor.getByRole("switch", { name: "Open on Monday" }).click();
  await editor.getByRole("button", { name: "Add a break" }).click();
  await editor.getByRole("textbox", { name: "Monday closes" }).first().fill("12:00");
  await editor.getByLabel("Time zone").fill("  Europe/Berlin ");
  await editor.getByLabel("Address").fill(TEXTS.address);
  await editor.getByLabel("Intro (shown on an empty chat)").fill(TEXTS.intro);
  await editor.getByLabel("Greeting (shown before someone’s first message)").fill(TEXTS.greeting);
  await editor.getByLabel("Away message (shown outside opening hours)").fill(TEXTS.away);
  await editor.getByRole("button", { name: "Publish" }).click();
  await editor.getByText("Published.").waitFor();
  await editor.getByRole("button", { name: "Save", exact: true }).waitFor();
  const stored = await getAs<Record<string, unknown>>(bob.userId, `/v1/business/${alice.userId}`);
  expect(stored).toEqual({
    status: 200,
    body: {
      hours: [
        { day: 1, open: "09:00", close: "12:00" },
        { day: 1, open: "14:00", close: "18:00" },
      ],
      timezone: "Europe/Berlin",
      ...TEXTS,
    },
  });

  // Bob's clock at 10:00 Berlin, Monday 23:00 in his own zone.
  await b1.page.clock.setFixedTime(BERLIN_10_00);
  const page = await showChat(b1, chatId);
  const about = page.getByRole("region", { name: "About @alice" });
  await about.waitFor();
  expect(await about.getByText("Open now · until 12:00").count()).toBe(1);
  expect(await page.getByRole("note").filter({ hasText: "Away" }).count()).toBe(0);
  // The intro as plain text with its line break; nothing in it is a link or an emoji.
  expect(await about.locator(".tw-business-text").first().innerText()).toBe(TEXTS.intro);
  expect(await about.locator("a, img").count()).toBe(0);
  expect(await about.getByText(TEXTS.greeting).count()).toBe(1);
  await shoot(b1, "business-chat-about-open", () => page.locator(".tw-business-about").waitFor());
  await page.getByRole("button", { name: "Chat info" }).click();
  await page.getByRole("region", { name: "Business" }).getByText("Open now · until 12:00").waitFor();
  await shoot(b1, "business-chat-info-open", async () => {
    await page.locator(".tw-chat-header button").last().click();
    await page.locator(".tw-business-info").waitFor();
  });

  // 12:30 Berlin, already Tuesday in his zone: closed until the break ends, and the away note.
  await b1.page.clock.setFixedTime(BERLIN_12_30);
  await showChat(b1, chatId);
  await about.getByText("Closed · opens Monday 14:00").waitFor();
  await page.getByRole("note").filter({ hasText: `Away · ${TEXTS.away}` }).waitFor();
  await shoot(b1, "business-chat-about-closed", () => page.locator(".tw-business-away").waitFor());

  await page.getByRole("button", { name: "Chat info" }).click();
  const info = page.getByRole("region", { name: "Business" });
  await info.getByText("Closed · opens Monday 14:00").waitFor();
  expect(await info.getByText(TEXTS.address).count()).toBe(1);
  await info.getByText("Opening hours").click();
  const days = await info.locator(".tw-business-day").evaluateAll((rows) => rows.map((row) => (row as HTMLElement).innerText.replace(/\s+/g, " ")));
  expect(days).toEqual([
    "Monday 09:00–12:00, 14:00–18:00",
    ...["Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"].map((day) => `${day} Closed`),
  ]);
  expect(await info.getByText("Times in Europe/Berlin").count()).toBe(1);
  await shoot(b1, "business-chat-info-closed", async () => {
    await page.locator(".tw-chat-header button").last().click();
    await page.locator(".tw-business-hours summary").click();
    await page.locator(".tw-business-caption").waitFor();
  });

  await editor.getByRole("button", { name: "Take down" }).click();
  await editor.getByText("Taken down.").waitFor();
  expect((await getAs(bob.userId, `/v1/business/${alice.userId}`)).status).toBe(404);
  // Within the minute the read card still stands; once it has passed, none.
  await b1.page.clock.setFixedTime(new Date(BERLIN_12_30.getTime() + 59_000));
  await showChat(b1, chatId);
  await about.waitFor();
  await b1.page.clock.setFixedTime(new Date(BERLIN_12_30.getTime() + 61_000));
  await showChat(b1, chatId);
  await expect.poll(() => page.locator(".tw-business-about, .tw-business-away").count()).toBe(0);
  await page.getByRole("button", { name: "Chat info" }).click();
  await page.locator(".tw-info").waitFor();
  expect(await page.getByRole("region", { name: "Business" }).count()).toBe(0);
});

test("quick replies saved on one device are offered on another after / and a prefix; the service holds them sealed", async () => {
  const [alice, bob] = [await world.account("alice"), await world.account("bob")];
  const a1 = await world.client("a1", alice);
  const a2 = await world.client("a2", await world.session(alice.userId));
  const b1 = await world.client("b1", bob);
  // A2 signs in as A1 hands it the history key.
  await on(
    a2,
    (harness, given: string) =>
      harness.vault.vault.update((contents) => ({ contents: { ...contents, historyKey: harness.base64url.decode(given) }, result: null })),
    await historyKeyOf(a1),
  );
  const chatId = await openChatWith(a1, "bob");
  await expectConverged(world, [a1, a2, b1], chatId, [alice.userId, bob.userId]);

  const replies = [
    { shortcut: "hours", text: "We open at 09:00 on Mondays." },
    { shortcut: "Hello", text: "Hello! How can we help?" },
    { shortcut: "help-desk", text: "Write to the desk, we answer within a day." },
  ];
  const editor = await showEditor(a1);
  for (const [index, reply] of replies.entries()) {
    await editor.getByRole("button", { name: "Add quick reply" }).click();
    await editor.getByLabel("Shortcut", { exact: true }).nth(index).fill(reply.shortcut);
    await editor.getByLabel("Message", { exact: true }).nth(index).fill(reply.text);
  }
  await editor.getByRole("button", { name: "Save quick replies" }).click();
  await editor.getByText("Quick replies saved.").waitFor();

  // Sealed: none of the texts in the clear, and it opens with A's history key as the format says.
  const { body } = await getAs<{ blob: string }>(alice.userId, "/v1/business/quick-replies");
  const sealed = Buffer.from(body.blob, "base64url");
  for (const reply of replies) {
    for (const text of [reply.shortcut, reply.text]) expect(sealed.includes(Buffer.from(text, "utf8"))).toBe(false);
  }
  const label = Buffer.from("tarnwick quick replies v1", "utf8");
  const key = Buffer.from(hkdfSync("sha256", Buffer.from(await historyKeyOf(a2), "base64url"), Buffer.alloc(32), label, 32));
  const decipher = createDecipheriv("aes-256-gcm", key, sealed.subarray(0, 12)).setAAD(label);
  decipher.setAuthTag(sealed.subarray(sealed.length - 16));
  const opened = Buffer.concat([decipher.update(sealed.subarray(12, sealed.length - 16)), decipher.final()]);
  expect(JSON.parse(opened.toString("utf8"))).toEqual(replies);

  const page = await showChat(a2, chatId);
  const offered = () => page.getByRole("list", { name: "Quick replies" }).getByRole("button").allInnerTexts();
  await composer(page).fill("/");
  await expect.poll(async () => (await offered()).map((shown) => shown.split("\n")[0])).toEqual(["/hours", "/Hello", "/help-desk"]);
  await shoot(a2, "business-chat-quick-replies", async () => {
    await page.locator(".tw-composer-input").fill("/");
    await page.locator(".tw-quick-replies").waitFor();
  });
  for (const [typed, shown] of [
    ["/HE", ["/Hello", "/help-desk"]],
    ["/help-", ["/help-desk"]],
    ["/he llo", []],
    ["hello", []],
    ["/x", []],
  ] as const) {
    await composer(page).fill(typed);
    await expect.poll(async () => (await offered()).map((entry) => entry.split("\n")[0]), { message: typed }).toEqual(shown);
  }
  await composer(page).fill("/ho");
  await page.getByRole("button", { name: /\/hours/ }).click();
  expect(await composer(page).inputValue()).toBe(replies[0]!.text);
  expect(await composer(page).evaluate((node) => node === document.activeElement)).toBe(true);
  expect(await page.locator(".tw-quick-replies").count()).toBe(0);

  // On A1 the list is kept for the page until a save: the empty list is stored as the empty blob and then nothing is offered.
  const a1Page = await showChat(a1, chatId);
  await composer(a1Page).fill("/h");
  await expect.poll(() => a1Page.locator(".tw-quick-reply").count()).toBe(3);
  await showEditor(a1);
  for (const reply of replies) await a1.page.getByRole("button", { name: `Remove /${reply.shortcut}` }).click();
  await a1.page.getByRole("button", { name: "Save quick replies" }).click();
  await a1.page.getByText("Quick replies saved.").waitFor();
  expect((await getAs<{ blob: string }>(alice.userId, "/v1/business/quick-replies")).body).toEqual({ blob: "" });
  await showChat(a1, chatId);
  await composer(a1Page).fill("/h");
  await a1Page.waitForTimeout(500);
  expect(await a1Page.locator(".tw-quick-replies").count()).toBe(0);
});
