// Two users over TLS on the real engine, vault, core and service: A makes a pack and sends one of
// its emoji, B sees it, saves the pack from the dialog and reacts with it; a deleted emoji, a
// reserved pack, A's status and glow as B sees them, the badge card; and emoji preparation on
// Chromium's own decoder and encoder. Screenshots of the views in both languages and palettes.
import { beforeEach, describe, expect, test } from "vitest";
import type { EmojiPacksHarness, Prepared, Scene } from "../harness/emoji-packs/main";
import { LOOKS } from "../browser/appearance";
import { pngHeader } from "../test/image-headers";
import { serveWebHost } from "../browser/web-host";
import { directChat, drain } from "../engine-browser/chat-checks";
import { SHOTS } from "../browser/screenshots";
import { harnessRunner, worldOfFile, type Client } from "../engine-browser/clients";

const world = worldOfFile("emoji-packs");
const missing: string[] = [];

beforeEach(() => {
  missing.length = 0;
});

const inPage = harnessRunner<EmojiPacksHarness>();

const show = (client: Client, scene: Scene) => inPage(client, (harness, given: Scene) => harness.show(given), scene);

async function withImages(client: Client): Promise<void> {
  await serveWebHost(client.page.context(), missing);
}

/** Waits until no custom emoji is still loading and every image on the page has loaded, none broken. */
const imagesLoaded = (client: Client) =>
  client.page.waitForFunction(
    () => document.querySelector(".tw-cemoji-wait") === null && [...document.images].every((image) => image.complete && image.naturalWidth > 0),
  );

/** Screenshots of the scene in every look, after `open` (e.g. a click that opens a dialog) when given. */
async function shots(client: Client, name: string, scene: Scene, ready: string, height = 480, open?: () => Promise<void>): Promise<void> {
  await client.page.setViewportSize({ width: 560, height });
  for (const { lang, theme } of LOOKS) {
    await inPage(client, (harness, look: { lang: "en" | "ar"; theme: "vault" | "daylight" }) => harness.look(look.lang, look.theme), { lang, theme });
    await show(client, { kind: "pane" } as Scene).then(() => show(client, scene));
    await open?.();
    await client.page.locator(ready).first().waitFor();
    await imagesLoaded(client);
    await client.page.screenshot({ path: `${SHOTS}/${name}-${lang}-${theme}.png` });
  }
  await inPage(client, (harness) => harness.look("en", "vault"));
  await show(client, { kind: "pane" } as Scene).then(() => show(client, scene));
}

/** A made pack "Cats" of A with party_cat and happy_dog; answers the pack. */
async function makePack(a1: Client) {
  return inPage(a1, async (harness) => {
    const picture = await harness.picture(200, 100, false);
    const made = await harness.emoji.createPack("Cats");
    const added = await harness.emoji.addPackImages(made, [harness.file(picture, "Party Cat.png"), harness.file(picture, "dog.png")]);
    const dog = added.items.find((item) => item.name === "dog")!;
    const renamed = await harness.emoji.renameEmoji(added, dog.id, "happy_dog");
    return { id: renamed.id, items: renamed.items.map(({ id, name }) => ({ id, name })) };
  });
}

const sendWithEmoji = (client: Client, chatId: string, text: string) =>
  inPage(
    client,
    async (harness, arg: { chatId: string; text: string }) => {
      const packs = await harness.emoji.loadPacks(true);
      const emoji = harness.emoji.emojiRefsFor(arg.text, packs);
      await harness.engine.sendText(await harness.engine.getChat(arg.chatId), arg.text, [], undefined, { emoji });
      return emoji.length;
    },
    { chatId, text },
  );

describe("custom emoji between two users", () => {
  test("A's pack emoji reaches B, who saves the pack from the dialog and reacts with it; a deleted emoji is not available afresh", async () => {
    const { alice, chatId, a1, b1 } = await directChat(world);
    await Promise.all([withImages(a1), withImages(b1)]);
    const pack = await makePack(a1);
    expect(pack.items.map((item) => item.name)).toEqual(["party_cat", "happy_dog"]);
    expect(await sendWithEmoji(a1, chatId, "look :party_cat: and :happy_dog: :party_cat:")).toBe(2);

    const chatScene = { kind: "chat", chatId, myId: "", fromStaff: false } as const;
    await show(b1, chatScene);
    await drain(b1);
    const shown = b1.page.locator("img.tw-cemoji[alt=':party_cat:']");
    await expect.poll(() => shown.count(), { timeout: 30_000 }).toBe(2);
    await imagesLoaded(b1);
    expect(await shown.first().evaluate((image: HTMLImageElement) => [image.naturalWidth, image.naturalHeight])).toEqual([128, 128]);
    await shots(b1, "emoji-custom-message", chatScene, "img.tw-cemoji", 120);

    const openDialog = () => b1.page.locator(".tw-cemoji-btn").first().click();
    await shots(b1, "emoji-pack-dialog", chatScene, ".tw-pack-dialog-grid img", 420, openDialog);
    await b1.page.setViewportSize({ width: 560, height: 420 });
    await b1.page.getByRole("button", { name: "Emoji :party_cat:" }).first().click();
    const dialog = b1.page.getByRole("dialog", { name: "Cats" });
    await dialog.getByText("2 emoji").waitFor();
    await dialog.getByRole("button", { name: "Add to my emoji" }).click();
    await dialog.getByRole("button", { name: "Added" }).waitFor();
    expect(await dialog.getByRole("button", { name: "Added" }).isDisabled()).toBe(true);
    const saved = await inPage(b1, async (harness) => (await harness.emoji.loadPacks(true)).map((each) => [each.title, each.own]));
    expect(saved[0]).toEqual(["Cats", false]);

    // B reacts with A's emoji, A sees the reaction drawn from the reference
    await inPage(
      b1,
      async (harness, arg: { chatId: string; packId: string }) => {
        const chat = await harness.engine.getChat(arg.chatId);
        const target = harness.messages(arg.chatId).find((entry) => entry.text.includes(":party_cat:"))!;
        const ref = (await harness.emoji.loadPacks()).find((each) => each.id === arg.packId)!.items[0]!.ref;
        await harness.engine.sendChange(chat, { kind: "react", target: target.messageId, emoji: ":party_cat:", on: true, ref });
      },
      { chatId, packId: pack.id },
    );
    await show(a1, { ...chatScene, myId: alice.userId });
    await drain(a1);
    await expect.poll(() => a1.page.locator(".harness-reaction img.tw-cemoji").count(), { timeout: 30_000 }).toBe(1);

    // A removes party_cat; B's fresh page draws the message's reference as not available
    const received = await inPage(b1, (harness, id: string) => harness.messages(id), chatId);
    const refs = received.find((entry) => entry.text.startsWith("look"))?.emoji;
    expect(refs?.map((ref) => ref.c)).toEqual(["party_cat", "happy_dog"]);
    await inPage(a1, async (harness, arg: { packId: string; itemId: string }) => {
      const mine = (await harness.emoji.loadPacks(true)).find((each) => each.id === arg.packId)!;
      await harness.emoji.removeEmoji(mine, arg.itemId);
    }, { packId: pack.id, itemId: pack.items[0]!.id });
    await b1.restart();
    await withImages(b1);
    await show(b1, { kind: "text", text: "look :party_cat: and :happy_dog: :party_cat:", refs: refs!, fromStaff: false });
    await expect.poll(() => b1.page.getByRole("img", { name: "Emoji not available" }).count(), { timeout: 30_000 }).toBe(2);
    await b1.page.locator("img.tw-cemoji[alt=':happy_dog:']").waitFor();
    expect(missing).toEqual([]);
  });

  test("a reserved pack's emoji is text unless the message is from staff", async () => {
    const { chatId, a1, b1 } = await directChat(world);
    await inPage(a1, async (harness, id: string) => {
      const team = (await harness.emoji.loadPacks(true)).find((each) => each.reserved)!;
      await harness.engine.sendText(await harness.engine.getChat(id), "hi :team_check:", [], undefined, { emoji: [team.items[0]!.ref] });
    }, chatId);
    await show(b1, { kind: "chat", chatId, myId: "", fromStaff: false });
    await drain(b1);
    await b1.page.getByText("hi :team_check:").waitFor({ timeout: 30_000 });
    expect(await b1.page.locator(".tw-cemoji").count()).toBe(0);
    await show(b1, { kind: "pane" });
    await show(b1, { kind: "chat", chatId, myId: "", fromStaff: true });
    await b1.page.locator("img.tw-cemoji[alt=':team_check:']").waitFor({ timeout: 30_000 });
  });
});

describe("emoji status and badges", () => {
  test("A's status with its glow shows in B's view; a blocked look-alike stored directly is not drawn; the badge card", async () => {
    const [alice, bob] = [await world.account("alice"), await world.account("bob")];
    const [a1, b1] = await Promise.all([world.client("a1", alice), world.client("b1", bob)]);
    await Promise.all([withImages(a1), withImages(b1)]);

    // A sets a status through the avatar button's dialog
    const openStatus = () => a1.page.locator(".tw-status-button").click();
    await shots(a1, "emoji-status-dialog", { kind: "status-button" }, ".tw-status-dialog .tw-emoji-item", 640, openStatus);
    await a1.page.getByRole("button", { name: "Set emoji status" }).click();
    await a1.page.getByRole("dialog", { name: "Emoji status" }).waitFor();
    await a1.page.locator(".tw-emoji-body .tw-emoji-item").first().click();
    await a1.page.getByRole("button", { name: "Change emoji status" }).waitFor();
    await a1.page.getByRole("button", { name: "Change emoji status" }).click();
    await a1.page.getByRole("switch", { name: "Glow" }).click();
    await expect.poll(() => a1.page.getByRole("switch", { name: "Glow" }).getAttribute("aria-checked")).toBe("true");

    await show(b1, { kind: "badges", userId: alice.userId });
    await b1.page.locator(".harness-badges .tw-emoji-status-glow svg.tw-symbol").waitFor();

    await world.control("POST", "/test/badge-settings", { userId: alice.userId, settings: { emojiStatus: "✅", glow: true } });
    await show(b1, { kind: "pane" });
    await show(b1, { kind: "badges", userId: alice.userId });
    await b1.page.locator(".harness-badges").waitFor();
    expect(await b1.page.locator(".harness-badges .tw-emoji-status").count()).toBe(0);
    expect(await b1.page.locator(".harness-badges").textContent()).not.toContain("✅");

    await world.control("POST", "/test/badge-settings", { userId: alice.userId, settings: { emojiStatus: "🔥", glow: true, colour: "teal", ownLabel: "Designer" } });
    await shots(a1, "emoji-badge-card", { kind: "card" }, ".tw-badge-card", 470);
    await show(a1, { kind: "card" });
    await a1.page.getByRole("radio", { name: "Rose" }).click();
    await a1.page.getByRole("status").getByText("Saved.").waitFor();
    expect(await inPage(a1, (harness) => harness.badgeSettings())).toEqual({ emojiStatus: "🔥", glow: true, colour: "rose", ownLabel: "Designer" });
  });

  test("the packs pane in its states", async () => {
    const alice = await world.account("alice");
    const a1 = await world.client("a1", alice);
    await withImages(a1);
    await makePack(a1);
    await shots(a1, "emoji-packs-pane", { kind: "pane" }, ".tw-pack-card", 520);
  });
});

describe("emoji preparation in Chromium", () => {
  const prepare = (client: Client, source: number[] | { zeros: number }, points: Array<[number, number]>) =>
    inPage(client, (harness, arg: { source: number[] | { zeros: number }; points: Array<[number, number]> }) => harness.prepare(arg.source, arg.points), {
      source,
      points,
    });

  const near = (rgba: number[] | undefined, expected: number[]) => rgba !== undefined && expected.every((value, index) => Math.abs(rgba[index]! - value) <= 40);

  test("fits, centres and enlarges; noise made as WebP, refused where the canvas answers PNG; refuses 21 MB, a huge header and a non-image before decoding", async () => {
    const a1 = await world.client("a1", await world.account("alice"));
    const wide = await inPage(a1, (harness) => harness.picture(1000, 500, false));
    const made = (await prepare(a1, wide, [[0, 0], [127, 127], [10, 64], [117, 64], [64, 31], [64, 96]])) as Prepared;
    expect(made).toMatchObject({ w: 128, h: 128, type: "image/webp" });
    expect(made.bytes).toBeLessThanOrEqual(65_536);
    const [topLeft, bottomRight, left, right, top, bottom] = made.samples;
    expect([topLeft![3], bottomRight![3], top![3], bottom![3]]).toEqual([0, 0, 0, 0]);
    expect(near(left, [255, 0, 0, 255]) && near(right, [0, 0, 255, 255])).toBe(true);

    const small = await inPage(a1, (harness) => harness.picture(64, 64, false));
    const enlarged = (await prepare(a1, small, [[1, 1], [126, 126]])) as Prepared;
    expect(near(enlarged.samples[0], [255, 0, 0, 255]) && near(enlarged.samples[1], [0, 0, 255, 255])).toBe(true);

    // Noise of 128 × 128 with random alpha is drawn pixel for pixel: nothing for a coder to drop. Chromium's lossy
    // WebP (alpha kept lossless) holds it near half the limit even at the first quality, so there it is made...
    const noise = await inPage(a1, (harness) => harness.picture(128, 128, true));
    const inWebp = (await prepare(a1, noise, [])) as Prepared;
    expect(inWebp).toMatchObject({ w: 128, h: 128, type: "image/webp" });
    expect(inWebp.bytes).toBeLessThanOrEqual(65_536);
    // ...while a canvas that answers PNG, as WebKitGTK's does, gives one encode above the limit, and no other try.
    const onPng = await inPage(a1, (harness, bytes: number[]) => harness.prepareOnPngCanvas(bytes), noise);
    expect(onPng).toEqual({ outcome: "This image can’t be made small enough for an emoji.", encodes: 1 });
    // The same path passes a picture that fits: the refusal is the size's, not the canvas's.
    expect(await inPage(a1, (harness, bytes: number[]) => harness.prepareOnPngCanvas(bytes), wide)).toMatchObject({ outcome: { type: "image/png", w: 128, h: 128 }, encodes: 1 });
    expect(await prepare(a1, { zeros: 21_000_000 }, [])).toBe("too large");
    expect(await prepare(a1, Array.from(pngHeader(20_000, 20_000)), [])).toBe("too large");
    expect(await prepare(a1, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], [])).toBe("not an image");
  });
});
