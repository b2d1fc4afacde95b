// The test-only pages around the real chat view (the chat view page, the attachments page) for the tests of
// one file, their clients in the engine page's world: a call of the page's harness, a chat shown, pictures of
// the page in the four looks, and a chat alice opened with bob.
import type { Page } from "playwright-core";
import { SHOTS } from "../browser/screenshots";
import { expectConverged, openChatWith } from "./chat-checks";
import { harnessRunner, worldOfFile, type Client } from "./clients";

const LOOKS = [
  ["en", "vault"],
  ["en", "daylight"],
  ["ar", "vault"],
  ["ar", "daylight"],
] as const;

/** What the harnesses of these pages share. */
interface ChatPageHarness {
  show(chatId: string): void;
  look(lang: "en" | "ar", theme: "vault" | "daylight"): void;
}

export function chatViewPages<H extends ChatPageHarness>(harnessPage: string) {
  const world = worldOfFile(harnessPage);
  const on = harnessRunner<H>();

  /** Shows the chat; resolves once its composer or its request stands. */
  async function show(client: Client, chatId: string): Promise<Page> {
    await on(client, (harness, id: string) => harness.show(id), chatId);
    await client.page.getByRole("textbox", { name: "Message" }).or(client.page.getByRole("region", { name: "Message request" })).waitFor();
    return client.page;
  }

  /** Screenshots of the page as it stands in the four looks, back in English and the vault palette after. */
  async function shoot(client: Client, screen: string): Promise<void> {
    for (const [language, theme] of LOOKS) {
      await on(client, (harness, [lang, palette]: [string, string]) => harness.look(lang as "en", palette as "vault"), [language, theme]);
      await client.page.waitForTimeout(200);
      await client.page.screenshot({ path: `${SHOTS}/${screen}-${language}-${theme}.png` });
    }
    await on(client, (harness) => harness.look("en", "vault"));
    await client.page.waitForTimeout(100);
  }

  /** A direct chat that alice opened with bob; bob's side still holds the request. */
  async function openedChat() {
    const [alice, bob] = [await world.account("alice"), await world.account("bob")];
    const [a1, b1] = await Promise.all([world.client("a1", alice), world.client("b1", bob)]);
    const chatId = await openChatWith(a1, "bob");
    await expectConverged(world, [a1, b1], chatId, [alice.userId, bob.userId]);
    return { alice, bob, a1, b1, chatId };
  }

  return { world, on, show, shoot, openedChat };
}
