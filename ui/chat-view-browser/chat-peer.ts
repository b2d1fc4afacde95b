// A user of the real chat view in Chromium (the chat view page, its vault, core, engine and realtime
// socket through the fake shell), driven step by step from standard input, against a service already
// running on the pages' API host: the other side of a chat for the tests of the real program. Run with
// tsx (and Node's WebSocket client). The first line is the set-up; every later line is one step, and
// each answers one line on standard output, {"ok": true, "value": ...} or {"ok": false, "error": "..."}.
//   set-up: {"apiBase": "https://host:port", "harnessDist": "...", "webHost": "host:port",
//            "tokens": {"userId", "accessToken", "refreshToken"}, "page"?: "chat-view" | "attachments"}
//            (the attachments page shows the same chat view inside the chat's attachments)
//   steps:  {"do": "open", "username"}                  opens the chat with the user and shows it, live
//           {"do": "send", "text"}                      sends a text from the composer
//           {"do": "type", "text", "delayMs"}           types into the composer key by key, then empties it
//           {"do": "hide"} / {"do": "show"}             takes the chat view away / shows it again
//           {"do": "await", "text"}                     waits for a message with the text
//           {"do": "reply", "to", "part", "text"}       replies to a message quoting the selected part
//           {"do": "mark", "text"}                      the delivery mark's label of an own message
//           {"do": "photo", "at"}                       waits for a message's photo and decodes it as shown:
//                                                       {w, h, box: {w, h}, samples} with the [r, g, b] at
//                                                       each [x, y] fraction of "at"
import { createInterface } from "node:readline";
import type { Page } from "playwright-core";
import { startChromium } from "../browser/chromium";
import { FakeShell } from "../browser/fake-shell";
import { servePages } from "../browser/page-server";
import type { SessionTokens } from "../harness/engine/signed-in";
import type { ChatViewHarness } from "../harness/chat-view/main";

interface SetUp {
  apiBase: string;
  harnessDist: string;
  webHost: string;
  tokens: SessionTokens;
  page?: "chat-view" | "attachments";
}

type Step =
  | { do: "open"; username: string }
  | { do: "send"; text: string }
  | { do: "type"; text: string; delayMs: number }
  | { do: "hide" }
  | { do: "show" }
  | { do: "await"; text: string }
  | { do: "reply"; to: string; part: string; text: string }
  | { do: "mark"; text: string }
  | { do: "photo"; at: Array<[number, number]> };

const WAIT_MS = 60_000;

const article = (page: Page, text: string) => page.getByRole("article", { name: "Message" }).filter({ hasText: text }).first();
const composer = (page: Page) => page.getByRole("textbox", { name: "Message" });

async function shown(page: Page): Promise<void> {
  await composer(page).waitFor({ timeout: WAIT_MS });
}

async function send(page: Page, text: string): Promise<void> {
  await composer(page).fill(text);
  await composer(page).press("Enter");
}

/** Selects `part` inside the message with `text`, as a user's drag would. */
async function select(page: Page, text: string, part: string): Promise<void> {
  await article(page, text).evaluate((bubble, wanted) => {
    const walker = document.createTreeWalker(bubble, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const start = node.textContent!.indexOf(wanted);
      if (start < 0) continue;
      const range = document.createRange();
      range.setStart(node, start);
      range.setEnd(node, start + wanted.length);
      getSelection()!.removeAllRanges();
      getSelection()!.addRange(range);
      return;
    }
    throw new Error(`no "${wanted}" in the message`);
  }, part);
}

/** The first message photo as the page shows it, loaded with a tap when it does not load by itself. */
async function shownPhoto(page: Page, at: Array<[number, number]>) {
  const photo = page.locator(".tw-photo img");
  await photo.or(page.locator(".tw-photo-load")).first().waitFor({ timeout: WAIT_MS });
  if ((await photo.count()) === 0) await page.locator(".tw-photo-load").first().click();
  await photo.first().waitFor({ timeout: WAIT_MS });
  return photo.first().evaluate(async (image: HTMLImageElement, fractions) => {
    await image.decode();
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [image.naturalWidth, image.naturalHeight];
    const context = canvas.getContext("2d")!;
    context.drawImage(image, 0, 0);
    const samples = fractions.map(([x, y]) => Array.from(context.getImageData(Math.floor(x * canvas.width), Math.floor(y * canvas.height), 1, 1).data.slice(0, 3)));
    const box = image.getBoundingClientRect();
    return { w: image.naturalWidth, h: image.naturalHeight, box: { w: box.width, h: box.height }, samples };
  }, at);
}

async function main(): Promise<void> {
  const lines = createInterface({ input: process.stdin })[Symbol.asyncIterator]();
  const first = await lines.next();
  if (first.done) return;
  const setUp = JSON.parse(first.value) as SetUp;
  const pages = await servePages(setUp.harnessDist, setUp.webHost);
  const browser = await startChromium();
  try {
    await new FakeShell({ apiBase: setUp.apiBase }).install(browser.context);
    const page = browser.context.pages()[0] ?? (await browser.context.newPage());
    await page.goto(`${pages.origin}/harness/${setUp.page ?? "chat-view"}/`);
    await page.waitForFunction(() => "velmorHarness" in window);
    const on = <T, A>(fn: (harness: ChatViewHarness, arg: A) => T | Promise<T>, arg: A) =>
      page.evaluate(`(${fn.toString()})(window.velmorHarness, ${JSON.stringify(arg)})`) as Promise<T>;
    await on((harness, tokens) => harness.signIn(tokens), setUp.tokens);
    process.stdout.write(`${JSON.stringify({ ok: true, value: "signed in" })}\n`);

    let chatId = "";
    const steps: Record<Step["do"], (step: never) => Promise<unknown>> = {
      open: async ({ username }: { username: string }) => {
        chatId = await on(async (harness, name) => (await harness.engine.openChatWithUsername(name)).id, username);
        await on((harness) => harness.goLive(), null);
        await on((harness, id) => harness.show(id), chatId);
        await shown(page);
        return chatId;
      },
      send: ({ text }: { text: string }) => send(page, text),
      type: async ({ text, delayMs }: { text: string; delayMs: number }) => {
        await composer(page).pressSequentially(text, { delay: delayMs });
        await composer(page).fill("");
      },
      hide: () => on((harness) => harness.hide(), null),
      show: async () => {
        await on((harness, id) => harness.show(id), chatId);
        await shown(page);
      },
      await: ({ text }: { text: string }) => article(page, text).waitFor({ timeout: WAIT_MS }),
      reply: async ({ to, part, text }: { to: string; part: string; text: string }) => {
        await select(page, to, part);
        await article(page, to).dispatchEvent("contextmenu", { button: 2 });
        await page.getByRole("menu", { name: "Message actions" }).getByRole("menuitem", { name: "Reply with quote", exact: true }).click();
        await send(page, text);
        await article(page, text).waitFor({ timeout: WAIT_MS });
      },
      mark: ({ text }: { text: string }) => article(page, text).locator(".tw-delivery").getAttribute("aria-label", { timeout: WAIT_MS }),
      photo: ({ at }: { at: Array<[number, number]> }) => shownPhoto(page, at),
    };
    for (let next = await lines.next(); !next.done; next = await lines.next()) {
      const step = JSON.parse(next.value) as Step;
      const answer = await steps[step.do](step as never).then(
        (value) => ({ ok: true, value: value ?? null }),
        (error: unknown) => ({ ok: false, error: String(error) }),
      );
      process.stdout.write(`${JSON.stringify(answer)}\n`);
    }
  } finally {
    await browser.close();
    await pages.close();
  }
}

// The fake shell's sockets would keep the process alive after the browser closed.
await main().then(
  () => process.exit(0),
  (error: unknown) => {
    process.stderr.write(`${String(error)}\n`);
    process.exit(1);
  },
);
