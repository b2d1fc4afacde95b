// The chat info panel on the real engine, vault and core between two clients: the safety number
// both see and its record, mute, auto-delete, clear, report with "Also block" and block, each as
// the service records it; with screenshots of the panel's states in both languages and palettes.
import { createHash } from "node:crypto";
import { expect, test } from "vitest";
import type { ChatInfoHarness } from "../harness/chat-info/main";
import { LOOKS } from "../browser/appearance";
import { directChat, drain, expectConverged, openChatWith } from "../engine-browser/chat-checks";
import { harnessRunner, worldOfFile, type Client } from "../engine-browser/clients";
import { SHOTS } from "../browser/screenshots";

const world = worldOfFile("chat-info");

const inPanel = harnessRunner<ChatInfoHarness>();

const events = (client: Client) => inPanel(client, (harness) => [...harness.events]);

async function showPanel(client: Client, chatId: string, name: string): Promise<void> {
  await inPanel(client, (harness, arg: { chatId: string; name: string }) => harness.showPanel(arg.chatId, arg.name), { chatId, name });
  await client.page.locator(".tw-info").waitFor();
}

/** The number the panel reported last, once it has reported one more than `before`. */
async function reportedSafety(client: Client, before: number): Promise<{ number: string; changed: boolean }> {
  await expect.poll(async () => (await events(client)).filter((event) => event.startsWith("safety ")).length, { timeout: 20_000 }).toBeGreaterThan(before);
  const last = (await events(client)).filter((event) => event.startsWith("safety ")).at(-1)!;
  const [, number, changed] = last.split(" ");
  return { number: number!, changed: changed === "true" };
}

const safetyCount = async (client: Client) => (await events(client)).filter((event) => event.startsWith("safety ")).length;

const storedSafety = (client: Client, peerId: string) =>
  inPanel(client, async (harness, id: string) => (await harness.vault.vault.read()).safety[id] ?? null, peerId);

const shownGroups = (client: Client) => client.page.locator(".tw-safety-group").allTextContents();

/** The number as the rule gives it from the keys the service lists, with node's SHA-512. */
async function expectedNumber(userIds: string[]): Promise<string> {
  const halves = await Promise.all(
    [...userIds].sort().map(async (userId) => {
      const keys = (await world.devicesOf(userId)).map((entry) => Buffer.from(entry.slice(userId.length + 1), "base64url"));
      const sorted = Buffer.concat(keys.sort(Buffer.compare));
      let x = Buffer.concat([Buffer.from([0, 1]), sorted, Buffer.from(userId, "utf8")]);
      for (let round = 0; round < 5200; round += 1) x = createHash("sha512").update(x).update(sorted).digest();
      return [0, 1, 2, 3, 4, 5].map((group) => (x.readUIntBE(group * 5, 5) % 100_000).toString().padStart(5, "0")).join("");
    }),
  );
  return halves.join("");
}

const chatState = (chatId: string) =>
  world.control<{ autoDeleteSeconds: number; prefs: Record<string, { mutedUntil: string | null }> }>("GET", `/test/chats/${chatId}`);

const sendText = (client: Client, chatId: string, text: string) =>
  client.run(
    async (harness, arg: { chatId: string; text: string }) => {
      try {
        await harness.engine.sendText(await harness.engine.getChat(arg.chatId), arg.text);
        return "sent";
      } catch (error) {
        return (error as { code?: string }).code ?? (error as Error).message;
      }
    },
    { chatId, text },
  );

/**
 * For each language and palette: draws the panel afresh, brings it to the state by selectors that
 * do not depend on the language, and takes the screenshot "<screen>-<lang>-<theme>.png".
 */
async function screenshots(client: Client, screen: string, reach: () => Promise<void>): Promise<void> {
  // tall enough for the whole panel with an open form
  await client.page.setViewportSize({ width: 760, height: 1500 });
  for (const { lang, theme } of LOOKS) {
    await inPanel(client, (harness, look: { lang: "en" | "ar"; theme: "vault" | "daylight" }) => harness.look(look.lang, look.theme), { lang, theme });
    await client.page.locator(".tw-info").waitFor();
    await reach();
    await client.page.evaluate(() => document.fonts.ready);
    await client.page.screenshot({ path: `${SHOTS}/${screen}-${lang}-${theme}.png` });
  }
  await client.page.setViewportSize(VIEWPORT);
  await inPanel(client, (harness) => harness.look("en", "vault"));
}

const VIEWPORT = { width: 1180, height: 760 };

const actionButton = (client: Client, index: number) => client.page.locator(".tw-info-actions > button").nth(index);
const ACTION = { clearForMe: 2, clearForBoth: 3, report: 4, block: 5 } as const;

test("both users see the same number; a device added for the peer gives a new number, `changed` kept in the vault", async () => {
  const { alice, bob, chatId, a1, b1 } = await directChat(world);
  await showPanel(a1, chatId, "Bob");
  await showPanel(b1, chatId, "Alice");
  const [seenByAlice, seenByBob] = [await reportedSafety(a1, 0), await reportedSafety(b1, 0)];
  expect(seenByAlice.number).toMatch(/^\d{60}$/);
  expect(seenByBob.number).toBe(seenByAlice.number);
  expect(seenByAlice.number).toBe(await expectedNumber([alice.userId, bob.userId]));
  expect(await storedSafety(a1, bob.userId)).toEqual({ seen: seenByAlice.number, verified: false, changed: false });
  expect(await storedSafety(b1, alice.userId)).toEqual({ seen: seenByAlice.number, verified: false, changed: false });
  await a1.page.locator(".tw-info-encryption summary").click();
  expect((await shownGroups(a1)).join("")).toBe(seenByAlice.number);

  await world.control("POST", "/test/devices", { userId: bob.userId });
  const before = await safetyCount(a1);
  await showPanel(a1, chatId, "Bob");
  const afterDevice = await reportedSafety(a1, before);
  expect(afterDevice.number).not.toBe(seenByAlice.number);
  expect(afterDevice).toEqual({ number: await expectedNumber([alice.userId, bob.userId]), changed: true });
  expect(await storedSafety(a1, bob.userId)).toEqual({ seen: afterDevice.number, verified: false, changed: true });
  // the view stays as before: the number in its groups, "Verified automatically", no warning of the change
  await a1.page.locator(".tw-info-encryption summary").click();
  expect((await shownGroups(a1)).join("")).toBe(afterDevice.number);
  await expect.poll(() => a1.page.locator(".tw-safety-state-ok").count()).toBe(1);

  await screenshots(a1, "chat-info", async () => {
    await a1.page.locator(".tw-info-encryption summary").click();
    await a1.page.locator(".tw-safety-group").first().waitFor();
  });
});

test("mute, auto-delete with its custom hours, and clearing for oneself, as the service records them", async () => {
  const { alice, chatId, a1, b1 } = await directChat(world);
  expect(await sendText(a1, chatId, "the first text")).toBe("sent");
  await showPanel(a1, chatId, "Bob");
  const page = a1.page;

  await page.getByRole("button", { name: "Always" }).click();
  await page.getByText("Muted", { exact: true }).waitFor();
  expect((await chatState(chatId)).prefs[alice.userId]!.mutedUntil).toBe("9999-12-31T00:00:00.000Z");
  await screenshots(a1, "chat-info-muted", async () => {
    await page.locator(".tw-info-row").waitFor();
  });
  await page.getByRole("button", { name: "Unmute" }).click();
  await expect.poll(async () => (await chatState(chatId)).prefs[alice.userId]!.mutedUntil).toBeNull();

  await page.getByRole("button", { name: "1 day" }).click();
  await expect.poll(async () => (await chatState(chatId)).autoDeleteSeconds).toBe(86_400);
  await page.getByRole("button", { name: "Custom" }).click();
  const hours = page.getByLabel("Hours (1 to 8760)");
  expect(await hours.inputValue()).toBe("24");
  for (const typed of ["1.5", "0", "8761", ""]) {
    await hours.fill(typed);
    await page.getByRole("button", { name: "Set" }).click();
    await page.getByText("Choose 1 to 8760 hours (one year).").waitFor();
  }
  expect((await chatState(chatId)).autoDeleteSeconds).toBe(86_400);
  await hours.fill("8760");
  await page.getByRole("button", { name: "Set" }).click();
  await expect.poll(async () => (await chatState(chatId)).autoDeleteSeconds).toBe(31_536_000);
  await expect.poll(() => hours.count()).toBe(0);
  await screenshots(a1, "chat-info-custom-hours-error", async () => {
    await page.locator(".tw-info-auto-delete button").last().click();
    await page.locator(".tw-info-hours input").fill("1.5");
    await page.locator('.tw-info-hours button[type="submit"]').click();
    await page.locator(".tw-info-hours .tw-tf-hint-error").waitFor();
  });

  await screenshots(a1, "chat-info-clear-confirm", async () => {
    await actionButton(a1, ACTION.clearForBoth).click();
    await page.getByRole("dialog").waitFor();
  });
  const archived = (client: Client) => client.run(async (harness, id: string) => (await harness.engine.wholeArchive(id)).length, chatId);
  await drain(b1);
  await expect.poll(() => archived(b1)).toBe(1);
  await a1.run((harness) => harness.engine.uploadArchive());
  expect(await archived(a1)).toBe(1);
  await page.getByRole("button", { name: "Clear history for me" }).click();
  await expect.poll(() => archived(a1)).toBe(0);
  expect(await archived(b1)).toBe(1);
  expect((await events(a1)).filter((event) => event === "changed").length).toBeGreaterThanOrEqual(5);
});

test("a report with Also block is recorded and blocks; Block asks, blocks and leaves; the service then refuses their messages", async () => {
  const { alice, bob, chatId, a1, b1 } = await directChat(world);
  expect(await sendText(b1, chatId, "buy my course")).toBe("sent");
  await showPanel(a1, chatId, "Bob");
  const page = a1.page;
  await screenshots(a1, "chat-info-report-error", async () => {
    await actionButton(a1, ACTION.report).click();
    await page.locator('.tw-info-report button[type="submit"]').click();
    await page.locator(".tw-info-report .tw-info-error").waitFor();
  });
  await page.getByRole("button", { name: "Report" }).click();
  await page.getByRole("button", { name: "Send report" }).click();
  await page.getByText("Choose a reason.").waitFor();
  await page.getByLabel("Spam").check();
  await page.getByPlaceholder("What happened?").fill("  Sells courses to strangers.  ");
  expect(await page.getByRole("switch", { name: "Also block" }).getAttribute("aria-checked")).toBe("true");
  await page.getByRole("button", { name: "Send report" }).click();
  await expect.poll(async () => (await events(a1)).filter((event) => event === "leave" || event === "close")).toEqual(["close", "leave"]);
  const { reports } = await world.control<{ reports: Array<Record<string, unknown>> }>("GET", "/test/reports");
  expect(reports.map(({ reporterId, userId, reason, block, message }) => ({ reporterId, userId, reason, block, message }))).toEqual([
    { reporterId: alice.userId, userId: bob.userId, reason: "spam", block: true, message: "Sells courses to strangers." },
  ]);
  expect(await sendText(b1, chatId, "one more")).toBe("blocked");

  const carol = await world.account("carol");
  const c1 = await world.client("c1", carol);
  const carolChat = await openChatWith(a1, "carol");
  await expectConverged(world, [a1, c1], carolChat, [alice.userId, carol.userId]);
  expect(await sendText(c1, carolChat, "hello")).toBe("sent");
  await showPanel(a1, carolChat, "Carol");
  await screenshots(a1, "chat-info-block-confirm", async () => {
    await actionButton(a1, ACTION.block).click();
    await page.getByRole("dialog").waitFor();
  });
  await page.getByRole("button", { name: "Block Carol" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByText("They can’t message you or see your profile.").waitFor();
  await dialog.getByRole("button", { name: "Block", exact: true }).click();
  await expect.poll(async () => (await events(a1)).filter((event) => event === "leave").length).toBe(2);
  const { blocks } = await world.control<{ blocks: Array<{ blockerId: string; blockedId: string }> }>("GET", "/test/blocks");
  expect(blocks).toEqual([
    { blockerId: alice.userId, blockedId: bob.userId },
    { blockerId: alice.userId, blockedId: carol.userId },
  ]);
  expect(await sendText(c1, carolChat, "are you there?")).toBe("blocked");
});
