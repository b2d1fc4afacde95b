// The real chat view between two users, each in a Chromium of its own on the chat view page, over
// the local service: requests, statuses, typing, replies, edits, reactions, pins, forwards, copying,
// deleting, search and the join queue. Writes a screenshot of each state in both languages and
// palettes.
import type { Page } from "playwright-core";
import { expect, test } from "vitest";
import { chatViewPages } from "../engine-browser/chat-view-pages";
import type { Client } from "../engine-browser/clients";
import type { ChatViewHarness } from "../harness/chat-view/main";

const views = chatViewPages<ChatViewHarness>("chat-view");
const { world, on, shoot, openedChat } = views;

/** Shows the chat, its page live first unless `live` is false. */
async function show(client: Client, chatId: string, live = true): Promise<Page> {
  if (live) await on(client, (harness) => harness.goLive());
  return views.show(client, chatId);
}

const article = (page: Page, text: string) => page.getByRole("article", { name: "Message" }).filter({ hasText: text });
const composer = (page: Page) => page.getByRole("textbox", { name: "Message" });

async function send(page: Page, text: string): Promise<void> {
  await composer(page).fill(text);
  await composer(page).press("Enter");
}

const menuItem = (page: Page, name: string) => page.getByRole("menu", { name: "Message actions" }).getByRole("menuitem", { name, exact: true });

async function menuOf(page: Page, text: string): Promise<void> {
  await article(page, text).first().click({ button: "right", position: { x: 30, y: 12 } });
  await page.getByRole("menu", { name: "Message actions" }).waitFor();
}

test("an incoming request: blurred, raw texts, no menu and the peer's facts; declining leaves the chat", async () => {
  const { a1, b1, chatId } = await openedChat();
  const alicePage = await show(a1, chatId);
  await expect.poll(() => alicePage.getByText("Message request sent.").count()).toBe(1);
  await send(alicePage, "hello, see **https://example.com** soon");
  await article(alicePage, "hello").getByLabel("Sent").or(article(alicePage, "hello").getByLabel("Delivered")).waitFor();
  await shoot(a1, "chat-request-sent");

  const bobPage = await show(b1, chatId);
  await bobPage.getByText("hello, see **https://example.com** soon").waitFor();
  expect(await article(bobPage, "hello").getByRole("link").count()).toBe(0);
  expect(await article(bobPage, "hello").getByRole("button").count()).toBe(0);
  expect(await bobPage.locator(".tw-chat-thread-blurred").count()).toBe(1);
  await article(bobPage, "hello").click({ button: "right" });
  await article(bobPage, "hello").focus();
  await bobPage.keyboard.press("Shift+F10");
  expect(await bobPage.getByRole("menu").count()).toBe(0);
  expect(await composer(bobPage).count()).toBe(0);
  await bobPage.getByText("@alice wants to message you.").waitFor();
  const month = new Intl.DateTimeFormat("en", { month: "long", year: "numeric" }).format(new Date());
  await bobPage.getByText(`@alice · on Velmor since ${month}`, { exact: false }).waitFor();
  await shoot(b1, "chat-request-incoming");

  await bobPage.getByRole("button", { name: "Decline" }).click();
  await expect.poll(() => on(b1, (harness) => harness.heard.left)).toBe(1);
  expect(await on(b1, async (harness) => (await harness.engine.listMessageRequests()).size)).toBe(0);
});

test("accepted, then texts go sent → delivered → read, with typing, a quoted reply, an edit, reactions, a pin, forward, copy, deletes and search", async () => {
  const { a1, b1, chatId } = await openedChat();
  const [alicePage, bobPage] = await Promise.all([show(a1, chatId), show(b1, chatId)]);
  await b1.page.context().grantPermissions(["clipboard-read", "clipboard-write"]);

  await send(alicePage, "Hi Bob");
  await bobPage.getByRole("button", { name: "Accept" }).click();
  await composer(bobPage).waitFor();
  expect(await bobPage.locator(".tw-chat-thread-blurred").count()).toBe(0);
  await shoot(b1, "chat-accepted");

  // with bob's view closed his device only tells of delivery; opening it reads
  await on(b1, (harness) => harness.hide());
  await send(alicePage, "Hello Bob, the meeting is at noon by the river");
  const hello = article(alicePage, "Hello Bob");
  const states: string[] = [];
  for (const state of ["Sent", "Delivered"]) {
    await hello.getByLabel(state).waitFor({ timeout: 30_000 });
    states.push(state);
  }
  await shoot(a1, "chat-delivered");
  await show(b1, chatId, false);
  await hello.getByLabel("Read").waitFor({ timeout: 30_000 });
  await article(alicePage, "Hi Bob").getByLabel("Read").waitFor();
  expect(states).toEqual(["Sent", "Delivered"]);

  // typing
  await composer(bobPage).pressSequentially("Sure");
  await alicePage.getByRole("status", { name: "@bob is typing" }).waitFor();
  await alicePage.getByText("typing…").waitFor();
  await shoot(a1, "chat-typing");
  await composer(bobPage).fill("");

  // a reply quoting the selected part
  await article(bobPage, "Hello Bob").waitFor();
  await bobPage.evaluate(() => {
    const bubble = [...document.querySelectorAll("[role=article]")].find((node) => node.textContent?.includes("Hello Bob"))!;
    const walker = document.createTreeWalker(bubble, NodeFilter.SHOW_TEXT);
    let node = walker.nextNode();
    while (node && !node.textContent!.includes("noon by")) node = walker.nextNode();
    const start = node!.textContent!.indexOf("noon by");
    const range = document.createRange();
    range.setStart(node!, start);
    range.setEnd(node!, start + "noon by the river".length);
    getSelection()!.removeAllRanges();
    getSelection()!.addRange(range);
  });
  await article(bobPage, "Hello Bob").dispatchEvent("contextmenu", { button: 2 });
  await menuItem(bobPage, "Reply with quote").click();
  await bobPage.getByText("Replying to @alice").waitFor();
  await shoot(b1, "chat-replying");
  await send(bobPage, "See you there");
  const answer = article(alicePage, "See you there");
  await answer.getByText("“noon by the river”").waitFor();
  await shoot(a1, "chat-quoted-reply");

  // ArrowUp edits alice's last text
  await composer(alicePage).click();
  await composer(alicePage).press("ArrowUp");
  await alicePage.getByText("Editing").waitFor();
  await shoot(a1, "chat-editing");
  await composer(alicePage).fill("Hello Bob, the meeting is at one by the river");
  await composer(alicePage).press("Enter");
  await article(bobPage, "at one by the river").first().getByText(/^edited /).waitFor();

  // reactions by the menu and by Shift+F10
  await menuOf(alicePage, "See you there");
  await shoot(a1, "chat-message-menu");
  await alicePage.getByRole("button", { name: "React 👍" }).click();
  await article(bobPage, "See you there").getByRole("button", { name: "👍 1" }).waitFor();
  // the reply's quote now shows the edited text too: the first article is the message itself
  await article(bobPage, "at one by the river").first().focus();
  await bobPage.keyboard.press("Shift+F10");
  await bobPage.getByRole("button", { name: "React ❤️" }).click();
  await article(alicePage, "at one by the river").first().getByRole("button", { name: "❤️ 1" }).waitFor();

  // a pin shows on both sides
  await menuOf(bobPage, "See you there");
  await menuItem(bobPage, "Pin").click();
  await alicePage.getByRole("button", { name: /Pinned message/ }).filter({ hasText: "See you there" }).waitFor();
  await shoot(a1, "chat-pinned");

  // forward and copy
  await menuOf(bobPage, "Hi Bob");
  await menuItem(bobPage, "Forward").click();
  await menuOf(bobPage, "See you there");
  await menuItem(bobPage, "Copy text").click();
  await expect.poll(() => bobPage.evaluate(() => navigator.clipboard.readText())).toBe("See you there");
  const forwarded = await on(b1, (harness) => harness.heard.forwarded.map((each) => each.authorName));
  expect(forwarded).toEqual(["@alice"]);

  // deleting for oneself, then for everyone
  await send(alicePage, "a message to take back");
  await article(bobPage, "a message to take back").waitFor();
  await menuOf(bobPage, "See you there");
  await menuItem(bobPage, "Delete for me").click();
  await article(bobPage, "See you there").waitFor({ state: "detached" });
  expect(await article(alicePage, "See you there").count()).toBe(1);
  await menuOf(alicePage, "a message to take back");
  await menuItem(alicePage, "Delete for everyone").click();
  await shoot(a1, "chat-delete-for-everyone");
  await alicePage.getByRole("dialog", { name: "Delete for everyone?" }).getByRole("button", { name: "Delete" }).click();
  await article(bobPage, "a message to take back").waitFor({ state: "detached" });
  await article(alicePage, "a message to take back").waitFor({ state: "detached" });

  // in-chat search
  await alicePage.getByRole("button", { name: "Search in chat" }).click();
  await alicePage.getByRole("searchbox", { name: "Search in this chat" }).fill("RIVER");
  await expect.poll(() => alicePage.getByRole("article").count()).toBe(1);
  await shoot(a1, "chat-search");
  await alicePage.keyboard.press("Escape");
  await expect.poll(() => alicePage.getByRole("article").count()).toBe(3);
  await shoot(a1, "chat-thread");
  await shoot(b1, "chat-thread-peer");
});

test("a second device of alice not yet in the chat shows the join note, and its queued text is sent once it joins", async () => {
  const { alice, b1, chatId } = await openedChat();
  await on(b1, async (harness) => {
    const [request] = (await harness.engine.listMessageRequests()).values();
    await harness.engine.acceptMessageRequest(request!.id);
  });
  const a2 = await world.client("a2", await world.session(alice.userId));
  // a2's first two joins meet conflicts, each using up its attempts
  await world.control("POST", "/test/faults", { method: "POST", path: "/v1/messages/join", status: 409, code: "epoch_conflict", times: 6 });
  const page = await show(a2, chatId, false);
  await page.getByText("Connecting this device to the chat… Your messages will send by themselves.").waitFor();
  await send(page, "sent once joined");
  await article(page, "sent once joined").getByLabel("Sending").waitFor();
  await shoot(a2, "chat-joining");
  const bobPage = await show(b1, chatId);
  await article(bobPage, "sent once joined").waitFor({ timeout: 30_000 });
  await page.getByText(/Connecting this device/).waitFor({ state: "detached" });
  expect(await article(page, "sent once joined").getByLabel("Sending").count()).toBe(0);
  expect(await article(bobPage, "sent once joined").count()).toBe(1);
});

test("mute and auto-delete as the header shows them, and a message that expires leaves within 15 seconds", async () => {
  const { a1, b1, chatId } = await openedChat();
  await on(b1, async (harness) => {
    const [request] = (await harness.engine.listMessageRequests()).values();
    await harness.engine.acceptMessageRequest(request!.id);
  });
  await on(a1, async (harness, id: string) => {
    await harness.engine.setAutoDelete(id, 7200);
    await harness.engine.setChatPrefs(id, { mutedUntil: "9999-12-31T00:00:00.000Z" });
  }, chatId);
  await a1.page.clock.install();
  const page = await show(a1, chatId);
  await page.getByText("Auto-delete · 2 h").waitFor();
  await page.getByText("Muted", { exact: true }).waitFor();
  await send(page, "this one vanishes");
  await article(page, "this one vanishes").getByLabel(/Sent|Delivered|Read/).waitFor();
  await shoot(a1, "chat-auto-delete");
  // 20 seconds before it expires it is still shown; 15 seconds after, it has left
  await page.clock.fastForward(7_180_000);
  expect(await article(page, "this one vanishes").count()).toBe(1);
  for (let step = 0; step < 7; step += 1) await page.clock.fastForward(5_000);
  await article(page, "this one vanishes").waitFor({ state: "detached", timeout: 5000 });
});
