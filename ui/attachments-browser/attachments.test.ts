// Files, photos and GIFs between two users, each in a Chromium of its own on the attachments page, over the local
// service: the tray and its refusals, photos with HD, spoiler and view-once, an album with its viewer, a PDF saved
// under its cleaned name, what the store holds, damaged and deleted files, automatic download, the GIF panel and the
// storage settings. Writes a screenshot of each state in both languages and palettes.
import { randomBytes } from "node:crypto";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { crc32, deflateSync } from "node:zlib";
import { expect, test } from "vitest";
import { chatViewPages } from "../engine-browser/chat-view-pages";
import type { Client } from "../engine-browser/clients";
import type { AttachmentsHarness } from "../harness/attachments/main";
import { formatBytes } from "../src/files/format-bytes";
import type { Attachment, MessageEntry } from "../src/message";

const fixture = (name: string) => readFileSync(join(__dirname, "../test/fixtures/files", name));
const PDF = fixture("document.pdf");
const ZIP = fixture("archive.zip");
const JPEG = fixture("rotated.jpg");
const PNG = fixture("transparent.png");

/** A PNG of random pixels, which no compression shrinks: about width × height × 3 bytes. */
function noisePng(width: number, height: number): Buffer {
  const chunk = (type: string, data: Buffer) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const framed = Buffer.alloc(body.length + 8);
    framed.writeUInt32BE(data.length, 0);
    body.copy(framed, 4);
    framed.writeUInt32BE(crc32(body), body.length + 4);
    return framed;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.concat(Array.from({ length: height }, () => Buffer.concat([Buffer.from([0]), randomBytes(width * 3)])));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header), chunk("IDAT", deflateSync(rows, { level: 0 })), chunk("IEND", Buffer.alloc(0))]);
}

const views = chatViewPages<AttachmentsHarness>("attachments");
const { world, on, show, shoot } = views;

/** Alice's chat with bob, accepted by bob, both views open and live. */
async function acceptedChat() {
  const opened = await views.openedChat();
  const { a1, b1, chatId } = opened;
  await Promise.all([on(a1, (harness) => harness.goLive()), on(b1, (harness) => harness.goLive())]);
  const [alicePage, bobPage] = await Promise.all([show(a1, chatId), show(b1, chatId)]);
  await alicePage.getByRole("textbox", { name: "Message" }).fill("Files coming");
  await alicePage.getByRole("textbox", { name: "Message" }).press("Enter");
  await bobPage.getByRole("button", { name: "Accept" }).click();
  await bobPage.getByRole("textbox", { name: "Message" }).waitFor();
  return { ...opened, alicePage, bobPage };
}

const choose = (page: Page, files: Array<{ name: string; buffer: Buffer; mimeType?: string }>) =>
  page.locator("input[type=file]").setInputFiles(files.map((file) => ({ mimeType: "application/octet-stream", ...file })));
const tray = (page: Page) => page.locator(".tw-tray");
/** The tray's order in any language: each file's name, "photo" for a thumbnail. */
const trayOrder = (page: Page) =>
  tray(page).locator(".tw-tray-item").evaluateAll((items) => items.map((item) => (item.querySelector(".tw-tray-thumb") ? "photo" : item.querySelector(".tw-tray-name")?.textContent)));
const sendButton = (page: Page) => page.getByRole("button", { name: "Send", exact: true });
const viewer = (page: Page) => page.locator(".tw-viewer");
const viewerCount = (page: Page) => viewer(page).locator(".tw-viewer-count").textContent();

async function swipe(page: Page, from: number, to: number): Promise<void> {
  await page.mouse.move(from, 300);
  await page.mouse.down();
  await page.mouse.move(to, 300, { steps: 4 });
  await page.mouse.up();
}

async function archiveFiles(client: Client, chatId: string): Promise<Array<{ entry: MessageEntry; files: Attachment[] }>> {
  const entries = await on(client, (harness, id: string) => harness.engine.wholeArchive(id), chatId);
  return entries.filter((entry) => entry.files?.length).map((entry) => ({ entry, files: entry.files! }));
}

async function storedChunk(fileId: string, index: number): Promise<Buffer> {
  const response = await fetch(`${world.service.apiBase}/test/files/${fileId}/chunks/${index}`);
  expect(response.status).toBe(200);
  return Buffer.from(await response.arrayBuffer());
}

test("photos, a PDF and a ZIP: the tray's rules, HD, spoiler and view-once; the album and viewer, the saved PDF, the store, damage and deletion", async () => {
  const { a1, b1, chatId, alicePage, bobPage } = await acceptedChat();

  // eleven files: ten are taken, the eleventh refused; an unknown kind is refused with its reason
  const photos = Array.from({ length: 7 }, (_, index) => ({ name: `extra-${index}.png`, buffer: PNG }));
  await choose(alicePage, [{ name: "rotated.jpg", buffer: JPEG }, { name: "clear.png", buffer: PNG }, { name: "\u202E..report.pdf", buffer: PDF }, { name: "archive.zip", buffer: ZIP }, ...photos]);
  await tray(alicePage).getByText("Up to 10 files per message.").waitFor();
  await expect.poll(() => tray(alicePage).locator(".tw-tray-item").count()).toBe(10);
  await shoot(a1, "attach-tray-full");
  await choose(alicePage, [{ name: "notes.txt", buffer: Buffer.from("plain words") }]);
  await tray(alicePage).getByText("Up to 10 files per message.").waitFor();
  for (let index = 0; index < 6; index += 1) await alicePage.getByRole("button", { name: `Remove extra-${index}.jpg` }).click();
  await choose(alicePage, [{ name: "notes.txt", buffer: Buffer.from("plain words") }]);
  await tray(alicePage).getByText("Only photos (JPEG, PNG, WebP), PDF and ZIP files can be sent.").waitFor();
  await shoot(a1, "attach-tray-refused");
  expect(await tray(alicePage).locator(".tw-tray-item").evaluateAll((items) => items.map((item) => item.getAttribute("aria-label")))).toEqual([
    "Photo 1 of 2",
    "Photo 2 of 2",
    "report.pdf",
    "archive.zip",
  ]);

  // Alt+Arrow moves the ZIP before the PDF; right to left reverses the keys
  await tray(alicePage).locator(".tw-tray-item").nth(3).focus();
  await alicePage.keyboard.press("Alt+ArrowLeft");
  expect(await trayOrder(alicePage)).toEqual(["photo", "photo", "archive.zip", "report.pdf"]);
  await on(a1, (harness) => harness.look("ar", "vault"));
  await tray(alicePage).locator(".tw-tray-item").nth(3).focus();
  await alicePage.keyboard.press("Alt+ArrowLeft");
  expect(await trayOrder(alicePage)).toEqual(["photo", "photo", "archive.zip", "report.pdf"]);
  await alicePage.keyboard.press("Alt+ArrowRight");
  expect(await trayOrder(alicePage)).toEqual(["photo", "photo", "report.pdf", "archive.zip"]);
  await on(a1, (harness) => harness.look("en", "vault"));

  // original files drop spoiler and view-once and say so; HD with a spoiler is what goes
  await alicePage.getByRole("radio", { name: "Original file" }).click();
  await tray(alicePage).getByText("Original files keep their hidden details (location, camera).").waitFor();
  expect(await tray(alicePage).getByRole("checkbox").count()).toBe(0);
  await shoot(a1, "attach-tray-original");
  await alicePage.getByRole("radio", { name: "HD" }).click();
  await alicePage.getByRole("checkbox", { name: "Spoiler" }).check();
  await shoot(a1, "attach-tray");
  await sendButton(alicePage).click();
  await expect.poll(() => tray(alicePage).count()).toBe(0);

  // bob: the album of two, blurred until tapped, then the viewer with keys and a swipe
  const album = bobPage.getByRole("group", { name: "Album of 2 photos" });
  await album.getByRole("button", { name: "Spoiler photo, tap to show" }).first().waitFor({ timeout: 30_000 });
  await expect.poll(() => album.getByRole("button", { name: "Spoiler photo, tap to show" }).count()).toBe(2);
  await shoot(b1, "attach-album-2-spoiler");
  await album.getByRole("button", { name: "Spoiler photo, tap to show" }).first().click();
  await album.getByRole("button", { name: "Open photo" }).click();
  await viewer(bobPage).waitFor();
  expect(await bobPage.getByRole("dialog", { name: "Photo" }).count()).toBe(1);
  await expect.poll(() => viewerCount(bobPage)).toBe("1 of 2");
  await shoot(b1, "attach-viewer");
  const steps: Array<[string | [number, number], string]> = [
    ["ArrowRight", "2 of 2"],
    ["ArrowRight", "2 of 2"],
    ["ArrowLeft", "1 of 2"],
    ["ArrowLeft", "1 of 2"],
    [[700, 600], "2 of 2"],
    [[600, 700], "1 of 2"],
    [[600, 630], "1 of 2"],
  ];
  for (const [move, shown] of steps) {
    if (typeof move === "string") await bobPage.keyboard.press(move);
    else await swipe(bobPage, move[0], move[1]);
    await expect.poll(() => viewerCount(bobPage)).toBe(shown);
  }
  await bobPage.keyboard.press("Escape");
  await expect.poll(() => viewer(bobPage).count()).toBe(0);

  // right to left: the keys and swipes reverse
  await on(b1, (harness) => harness.look("ar", "vault"));
  await bobPage.locator(".tw-album-cell").first().click();
  await expect.poll(() => viewerCount(bobPage)).toBe("1 من 2");
  for (const [move, shown] of [
    ["ArrowLeft", "2 من 2"],
    ["ArrowRight", "1 من 2"],
    [[600, 700], "2 من 2"],
    [[700, 600], "1 من 2"],
  ] as Array<[string | [number, number], string]>) {
    if (typeof move === "string") await bobPage.keyboard.press(move);
    else await swipe(bobPage, move[0], move[1]);
    await expect.poll(() => viewerCount(bobPage)).toBe(shown);
  }
  await viewer(bobPage).locator(".tw-viewer-close").click();
  await expect.poll(() => viewer(bobPage).count()).toBe(0);
  await on(b1, (harness) => harness.look("en", "vault"));
  // a click on the image keeps the viewer; one beside it closes it
  await album.getByRole("button", { name: "Open photo" }).first().click();
  await viewer(bobPage).getByRole("img", { name: "Photo" }).click();
  expect(await viewer(bobPage).count()).toBe(1);
  await bobPage.mouse.click(200, 650);
  await expect.poll(() => viewer(bobPage).count()).toBe(0);

  // what was sent: HD photos re-encoded as JPEG with their sizes, spoilers; the PDF's name cleaned
  await expect.poll(async () => (await archiveFiles(b1, chatId)).length, { timeout: 30_000 }).toBe(1);
  const [sent] = await archiveFiles(b1, chatId);
  const [first, second, pdf, zip] = sent!.files;
  expect([first!.kind, first!.name, first!.spoiler, first!.w, first!.h]).toEqual(["image/jpeg", "photo.jpg", true, 40, 60]);
  expect([second!.kind, second!.spoiler]).toEqual(["image/jpeg", true]);
  expect([pdf!.name, pdf!.kind, pdf!.size, pdf!.spoiler]).toEqual(["report.pdf", "application/pdf", PDF.length, undefined]);
  expect([zip!.name, zip!.kind]).toEqual(["archive.zip", "application/zip"]);

  // the store holds exactly the sealed size and no run of the plain bytes
  const stored = await world.control<{ storedBytes: number; complete: boolean }>("GET", `/test/files/${pdf!.fileId}`);
  expect(stored).toMatchObject({ storedBytes: PDF.length + 16, complete: true });
  const sealed = await storedChunk(pdf!.fileId, 0);
  for (let at = 0; at + 12 <= PDF.length; at += 12) expect(sealed.includes(PDF.subarray(at, at + 12))).toBe(false);

  // the PDF saved under its cleaned name with the same bytes
  const card = bobPage.locator(".tw-file-attachment").filter({ hasText: "report.pdf" });
  await shoot(b1, "attach-file-card");
  const [download] = await Promise.all([bobPage.waitForEvent("download"), card.getByRole("button", { name: "Download report.pdf" }).click()]);
  expect(download.suggestedFilename()).toBe("report.pdf");
  expect(readFileSync((await download.path())!)).toEqual(PDF);

  // a damaged chunk and a deleted file give their texts
  const zipChunk = await storedChunk(zip!.fileId, 0);
  zipChunk[zipChunk.length - 1]! ^= 1;
  await fetch(`${world.service.apiBase}/test/files/${zip!.fileId}/chunks/0`, { method: "PUT", body: zipChunk, headers: { "Content-Type": "application/octet-stream" } });
  await bobPage.getByRole("button", { name: "Download archive.zip" }).click();
  await bobPage.getByText("This file is damaged or not what it claims to be.").waitFor();
  await world.control("DELETE", `/test/files/${pdf!.fileId}`);
  await card.getByRole("button", { name: "Download report.pdf" }).click();
  await card.getByText("This file was deleted.").waitFor();
  await shoot(b1, "attach-file-refused");

  // a view-once photo: the sender sees its line, the receiver opens it once and it is gone after closing
  await choose(alicePage, [{ name: "once.jpg", buffer: JPEG }]);
  await tray(alicePage).locator(".tw-tray-item").waitFor();
  await alicePage.getByRole("checkbox", { name: "View once" }).check();
  await sendButton(alicePage).click();
  await alicePage.getByText("View-once photo").waitFor({ timeout: 30_000 });
  const openOnce = bobPage.getByRole("button", { name: "Open view-once photo" });
  await openOnce.waitFor({ timeout: 30_000 });
  await shoot(b1, "attach-view-once");
  await openOnce.click();
  await viewer(bobPage).getByRole("img", { name: "Photo" }).waitFor();
  await viewer(bobPage).getByRole("button", { name: "Close" }).click();
  await expect.poll(() => openOnce.count()).toBe(0);
  await expect.poll(async () => (await archiveFiles(a1, chatId)).some(({ files }) => files[0]!.once), { timeout: 30_000 }).toBe(true);
  await expect.poll(async () => (await archiveFiles(b1, chatId)).some(({ files }) => files[0]!.once)).toBe(false);

  // one photo by itself
  await choose(alicePage, [{ name: "single.jpg", buffer: JPEG }]);
  await tray(alicePage).locator(".tw-tray-item").waitFor();
  await sendButton(alicePage).click();
  await bobPage.locator(".tw-photo").getByRole("img", { name: "Photo" }).waitFor({ timeout: 30_000 });
  await shoot(b1, "attach-photo");

  // automatic download off: photos wait for a tap
  await on(b1, (harness) => harness.autoPhotos(false));
  await show(b1, chatId);
  const waiting = bobPage.getByRole("group", { name: "Album of 2 photos" }).getByRole("button", { name: /^Load photo/ });
  await expect.poll(() => waiting.count()).toBe(2);
  await waiting.first().click();
  await expect.poll(() => waiting.count()).toBe(1);
  await shoot(b1, "attach-album-2-waiting");

  // a photo that arrives damaged shows why once tapped
  await choose(alicePage, [{ name: "damaged.png", buffer: PNG }]);
  await tray(alicePage).locator(".tw-tray-item").waitFor();
  await sendButton(alicePage).click();
  const tap = bobPage.locator(".tw-photo-load").last();
  await expect.poll(() => bobPage.locator(".tw-photo-load").count(), { timeout: 30_000 }).toBe(2);
  await shoot(b1, "attach-photo-waiting");
  await expect.poll(async () => (await archiveFiles(a1, chatId)).length, { timeout: 30_000 }).toBe(4);
  const newest = (await archiveFiles(a1, chatId)).sort((one, other) => other.entry.at - one.entry.at)[0]!;
  const damaged = newest.files[0]!;
  const chunk = await storedChunk(damaged.fileId, 0);
  chunk[20]! ^= 1;
  await fetch(`${world.service.apiBase}/test/files/${damaged.fileId}/chunks/0`, { method: "PUT", body: chunk, headers: { "Content-Type": "application/octet-stream" } });
  await tap.click();
  const failed = bobPage.getByRole("img", { name: "This file is damaged or not what it claims to be." });
  await failed.waitFor();
  await failed.scrollIntoViewIfNeeded();
  await shoot(b1, "attach-photo-failed");
});

test("a photo sent as its original file above 8 MiB goes in three chunks and waits for a tap, then opens", async () => {
  const { b1, chatId, alicePage, bobPage } = await acceptedChat();
  const big = noisePng(1800, 1700);
  expect(big.length).toBeGreaterThan(8_388_608);
  await choose(alicePage, [{ name: "big.png", buffer: big }]);
  await tray(alicePage).locator(".tw-tray-item").waitFor();
  await alicePage.getByRole("radio", { name: "Original file" }).click();
  await sendButton(alicePage).click();
  await expect.poll(() => tray(alicePage).count(), { timeout: 60_000 }).toBe(0);

  const load = bobPage.getByRole("button", { name: `Load photo (${formatBytes(big.length)})` });
  await load.waitFor({ timeout: 30_000 });
  const [{ files }] = (await archiveFiles(b1, chatId)) as [{ files: Attachment[] }];
  expect([files[0]!.kind, files[0]!.name, files[0]!.size]).toEqual(["image/png", "big.png", big.length]);
  const stored = await world.control<{ storedBytes: number; chunks: number }>("GET", `/test/files/${files[0]!.fileId}`);
  expect(stored).toEqual(expect.objectContaining({ chunks: 3, storedBytes: big.length + 48 }));
  await load.click();
  await bobPage.getByRole("button", { name: "Open photo" }).waitFor({ timeout: 30_000 });
  expect(Buffer.from(await on(b1, (harness, file: Attachment) => harness.fileBytes(file), files[0]!)).equals(big)).toBe(true);
});

test("an anonymous persona's chat: its files go up and come down with the persona's client", async () => {
  const [alice, bob] = [await world.account("alice"), await world.account("bob")];
  const [a1, b1] = await Promise.all([world.client("a1", alice), world.client("b1", bob)]);
  const chat = await on(a1, (harness) => harness.engine.createPersona("bob"));
  await Promise.all([on(a1, (harness) => harness.goLive()), on(b1, (harness) => harness.goLive())]);
  const [alicePage, bobPage] = await Promise.all([show(a1, chat.id), show(b1, chat.id)]);
  const sent = await world.service.requests().then((log) => log.length);
  await choose(alicePage, [{ name: "from-persona.pdf", buffer: PDF }]);
  await tray(alicePage).locator(".tw-tray-item").waitFor();
  await sendButton(alicePage).click();
  await expect.poll(() => tray(alicePage).count(), { timeout: 30_000 }).toBe(0);
  const uploads = (await world.service.requests()).slice(sent).filter(({ path }) => path.startsWith("/v1/files"));
  expect(uploads.length).toBeGreaterThan(0);
  expect(uploads.filter((request) => request.persona !== chat.as).map(({ method, path, authorized }) => `${method} ${path} ${authorized}`)).toEqual([]);

  await bobPage.getByRole("button", { name: "Accept" }).click();
  await bobPage.getByRole("textbox", { name: "Message" }).waitFor();
  await bobPage.getByRole("button", { name: "Download from-persona.pdf" }).waitFor({ timeout: 30_000 });
  await choose(bobPage, [{ name: "to-persona.pdf", buffer: PDF }]);
  await tray(bobPage).locator(".tw-tray-item").waitFor();
  await sendButton(bobPage).click();

  const before = await world.service.requests().then((log) => log.length);
  const [download] = await Promise.all([
    alicePage.waitForEvent("download"),
    alicePage.getByRole("button", { name: "Download to-persona.pdf" }).click({ timeout: 30_000 }),
  ]);
  expect(readFileSync((await download.path())!)).toEqual(PDF);
  const fetched = (await world.service.requests()).slice(before).filter(({ method, path }) => method === "GET" && path.includes("/chunks/"));
  expect(fetched.map((request) => request.persona)).toEqual([chat.as]);
});

test("files dropped on the chat and pasted into the composer reach the tray", async () => {
  const { a1, alicePage } = await acceptedChat();
  const pdf = Array.from(PDF);
  await alicePage.evaluate((bytes) => {
    const column = document.querySelector(".tw-chat-view")!;
    const carried = new DataTransfer();
    carried.items.add(new File([new Uint8Array(bytes)], "dropped.pdf"));
    column.dispatchEvent(new DragEvent("dragover", { bubbles: true, cancelable: true, dataTransfer: carried }));
    (window as unknown as { carried: DataTransfer }).carried = carried;
  }, pdf);
  await alicePage.getByText("Drop to send").waitFor();
  await alicePage.getByText("Photos are sent without their hidden details (location, camera).").waitFor();
  await shoot(a1, "attach-drop");
  await alicePage.evaluate(() => {
    const carried = (window as unknown as { carried: DataTransfer }).carried;
    document.querySelector(".tw-chat-view")!.dispatchEvent(new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: carried }));
  });
  await expect.poll(() => alicePage.getByText("Drop to send").count()).toBe(0);
  await expect.poll(() => trayOrder(alicePage)).toEqual(["dropped.pdf"]);

  await alicePage.evaluate((bytes) => {
    const carried = new DataTransfer();
    carried.items.add(new File([new Uint8Array(bytes)], "pasted.pdf"));
    document.querySelector("textarea")!.dispatchEvent(new ClipboardEvent("paste", { bubbles: true, cancelable: true, clipboardData: carried }));
  }, pdf);
  await expect.poll(() => trayOrder(alicePage)).toEqual(["dropped.pdf", "pasted.pdf"]);
});

test("albums of 3, 5 and 10 photos, and the chat info's Photos and Files tabs", async () => {
  const { b1, chatId, alicePage, bobPage } = await acceptedChat();
  for (const count of [3, 5, 10]) {
    await choose(alicePage, Array.from({ length: count }, (_, index) => ({ name: `p${index}.${index % 2 ? "png" : "jpg"}`, buffer: index % 2 ? PNG : JPEG })));
    await expect.poll(() => tray(alicePage).locator(".tw-tray-item").count()).toBe(count);
    await sendButton(alicePage).click();
    const album = bobPage.getByRole("group", { name: `Album of ${count} photos` });
    await expect.poll(() => album.getByRole("button", { name: "Open photo" }).count(), { timeout: 30_000 }).toBe(count);
    const rows = await album.locator(".tw-album-row").evaluateAll((found) => found.map((row) => row.children.length));
    expect(rows).toEqual({ 3: [1, 2], 5: [2, 3], 10: [3, 3, 4] }[count]);
    await album.scrollIntoViewIfNeeded();
    await shoot(b1, `attach-album-${count}`);
  }
  await choose(alicePage, [{ name: "report.pdf", buffer: PDF }]);
  await tray(alicePage).locator(".tw-tray-item").waitFor();
  await sendButton(alicePage).click();
  await bobPage.getByRole("button", { name: "Download report.pdf" }).waitFor({ timeout: 30_000 });

  await expect.poll(async () => (await archiveFiles(b1, chatId)).length, { timeout: 30_000 }).toBe(4);
  await bobPage.getByRole("button", { name: "Chat info" }).click();
  await bobPage.getByRole("radio", { name: "Photos 18" }).click();
  await expect.poll(() => bobPage.locator(".tw-media-grid").getByRole("button", { name: "Open photo" }).count()).toBe(18);
  await shoot(b1, "attach-media-photos");
  await bobPage.locator(".tw-media-grid").getByRole("button", { name: "Open photo" }).first().click();
  await viewer(bobPage).getByRole("img", { name: "Photo" }).waitFor();
  await bobPage.keyboard.press("Escape");
  await bobPage.getByRole("radio", { name: "Files 1" }).click();
  await bobPage.locator(".tw-media-files").getByRole("button", { name: "Download report.pdf" }).waitFor();
  await shoot(b1, "attach-media-files");
});

test("GIFs: two columns that page in, a stale query dropped, the sent WebP without EXIF or XMP and with the reply, and no tab while switched off", async () => {
  const { a1, b1, chatId, alicePage, bobPage } = await acceptedChat();
  // the GIF goes as the answer to alice's first text
  await alicePage.getByRole("article", { name: "Message" }).filter({ hasText: "Files coming" }).click({ button: "right", position: { x: 30, y: 12 } });
  await alicePage.getByRole("menu", { name: "Message actions" }).getByRole("menuitem", { name: "Reply", exact: true }).click();
  await alicePage.locator(".tw-chat-reply-bar").waitFor();
  await alicePage.getByRole("button", { name: "Emoji" }).click();
  await alicePage.getByRole("tab", { name: "GIF" }).click();
  const panel = alicePage.locator(".tw-gif-panel");
  await expect.poll(() => panel.getByRole("button", { name: "Send GIF" }).count()).toBe(6);
  expect(await panel.locator(".tw-gif-column").count()).toBe(2);
  await shoot(a1, "attach-gif-panel");

  // a failed search says so; the next one shows its GIFs again
  await world.control("POST", "/test/faults", { method: "GET", path: "/v1/gifs/search", status: 500, times: 1 });
  await panel.getByRole("searchbox", { name: "Search GIFs" }).fill("party");
  await panel.getByText("GIFs aren’t available right now. Try again.").waitFor();
  await shoot(a1, "attach-gif-failed");
  await panel.getByRole("searchbox", { name: "Search GIFs" }).fill("party cat");
  await expect.poll(() => panel.getByRole("button", { name: "Send GIF" }).count()).toBe(1);

  // a slow answer for "cat" arrives after the one for "dog" and is dropped
  await world.control("POST", "/test/faults", { method: "GET", path: "/v1/gifs/search", delayMs: 1500, times: 1 });
  await panel.getByRole("searchbox", { name: "Search GIFs" }).fill("cat");
  await alicePage.waitForTimeout(500);
  await panel.getByRole("searchbox", { name: "Search GIFs" }).fill("dog");
  await expect.poll(() => panel.getByRole("button", { name: "Send GIF" }).count()).toBe(2);
  await alicePage.waitForTimeout(1800);
  expect(await panel.getByRole("button", { name: "Send GIF" }).count()).toBe(2);
  await panel.getByRole("searchbox", { name: "Search GIFs" }).fill("zebra");
  await panel.getByText("No GIFs found.").waitFor();
  await panel.getByRole("searchbox", { name: "Search GIFs" }).fill("dog");
  await panel.getByRole("button", { name: "Send GIF" }).first().click();
  await expect.poll(() => panel.count()).toBe(0);

  await expect.poll(async () => (await archiveFiles(b1, chatId)).length, { timeout: 30_000 }).toBe(1);
  const [{ entry, files }] = (await archiveFiles(b1, chatId)) as [{ entry: MessageEntry; files: Attachment[] }];
  expect(files[0]).toMatchObject({ kind: "image/webp", name: "gif.webp" });
  const answered = (await on(b1, (harness, id: string) => harness.engine.wholeArchive(id), chatId)).find((found) => found.text === "Files coming");
  expect(entry.reply).toMatchObject({ id: answered?.messageId, text: "Files coming" });
  expect(await alicePage.locator(".tw-chat-reply-bar").count()).toBe(0);
  const bytes = Buffer.from(await on(b1, (harness, file: Attachment) => harness.fileBytes(file), files[0]!));
  expect(bytes.includes(Buffer.from("EXIF"))).toBe(false);
  expect(bytes.includes(Buffer.from("XMP "))).toBe(false);
  expect(bytes.readUInt32LE(4)).toBe(bytes.length - 8);
  await bobPage.getByRole("button", { name: "Open photo" }).waitFor({ timeout: 30_000 });

  // switched off: a new page offers no GIF tab
  await world.control("POST", "/test/gifs", { enabled: false });
  await b1.restart();
  await on(b1, (harness) => harness.goLive());
  await show(b1, chatId);
  await b1.page.getByRole("button", { name: "Emoji" }).click();
  await b1.page.getByRole("tablist", { name: "Emoji groups" }).waitFor();
  expect(await b1.page.getByRole("tab", { name: "GIF" }).count()).toBe(0);
});

test("storage settings: usage with its meter, Delete all files, and the automatic download switch", async () => {
  const { alice, a1, alicePage } = await acceptedChat();
  await choose(alicePage, [{ name: "report.pdf", buffer: PDF }, { name: "archive.zip", buffer: ZIP }]);
  await expect.poll(() => tray(alicePage).locator(".tw-tray-item").count()).toBe(2);
  await sendButton(alicePage).click();
  await expect.poll(() => tray(alicePage).count(), { timeout: 30_000 }).toBe(0);
  await world.control("POST", "/test/files/quota", { userId: alice.userId, quotaBytes: 1_048_576, usedBytes: 1_000_000 });

  await on(a1, (harness) => harness.storage());
  const sealed = PDF.length + 16 + ZIP.length + 16;
  await alicePage.getByText(`${formatBytes(1_000_000 + sealed)} of 1.0 MB`).waitFor();
  await alicePage.getByText("2 files").waitFor();
  expect(await alicePage.locator("meter.tw-storage-meter-full").count()).toBe(1);
  await shoot(a1, "attach-storage");

  await alicePage.getByRole("button", { name: "Delete all files" }).click();
  await alicePage.getByRole("dialog", { name: "Delete all your files?" }).waitFor();
  await shoot(a1, "attach-storage-confirm");
  await alicePage.getByRole("button", { name: "Delete all", exact: true }).click();
  await alicePage.getByText(`Deleted 2 files and freed ${formatBytes(sealed)}.`).waitFor();
  await alicePage.getByText("0 files").waitFor();
  expect(await alicePage.getByRole("button", { name: "Delete all files" }).count()).toBe(0);
  expect(await on(a1, (harness) => harness.cachedDownloads())).toBe(0);

  const toggle = alicePage.getByRole("switch", { name: "Download photos automatically" });
  expect(await toggle.getAttribute("aria-checked")).toBe("true");
  await toggle.click();
  await expect.poll(() => on(a1, async (harness) => (await harness.vault.vault.read()).prefs.autoPhotos)).toBe(false);
  await a1.restart();
  await on(a1, (harness) => harness.goLive());
  expect(await on(a1, (harness) => harness.autoPhotos())).toBe(false);
});
