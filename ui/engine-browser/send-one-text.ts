// One text from a client of the engine page to a user, against a service already running on the
// pages' API host: for the tests of the real program, which starts the service and reads what the
// receiving program shows. Run with tsx; reads its task as JSON on standard input and prints the
// sent message's ids as JSON; without "to" it only signs in (its device and key packages then stand
// on the service) and prints null.
//   {"apiBase": "https://host:port", "harnessDist": "...", "webHost": "host:port",
//    "tokens": {"userId", "accessToken", "refreshToken"}, "to": "<username>", "text": "..."}
import { readFileSync } from "node:fs";
import type { EngineHarness, SessionTokens } from "../harness/engine/main";
import { startChromium } from "../browser/chromium";
import { FakeShell } from "../browser/fake-shell";
import { servePages } from "../browser/page-server";

interface Task {
  apiBase: string;
  harnessDist: string;
  webHost: string;
  tokens: SessionTokens;
  to?: string;
  text: string;
}

const task = JSON.parse(readFileSync(0, "utf8")) as Task;
const pages = await servePages(task.harnessDist, task.webHost);
const browser = await startChromium();
try {
  await new FakeShell({ apiBase: task.apiBase }).install(browser.context);
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  await page.goto(`${pages.origin}/harness/engine/`);
  await page.waitForFunction(() => "velmorHarness" in window);
  const sent = await page.evaluate(async ({ tokens, to, text }) => {
    const harness = (window as unknown as { velmorHarness: EngineHarness }).velmorHarness;
    await harness.signIn(tokens);
    if (to === undefined) return null;
    const chat = await harness.engine.openChatWithUsername(to);
    const entry = await harness.engine.sendText(chat, text);
    return { chatId: chat.id, messageId: entry.messageId };
  }, task);
  process.stdout.write(`${JSON.stringify(sent)}\n`);
} finally {
  await browser.close();
  await pages.close();
}
