// The settings screen on the real engine, vault and core against the local service over TLS: the
// account's user name, password, authenticator, e-mail, log-outs and deletion; the profile a connected peer
// sees before and after "Nobody"; the narrow layout; and screenshots of every pane and form in both
// languages and palettes.
import { createDecipheriv, randomBytes } from "node:crypto";
import { resolve } from "node:path";
import jsQR from "jsqr";
import type { Page } from "playwright-core";
import { expect, test } from "vitest";
import type { ShownSettings } from "../harness/settings/main";
import { LOOKS } from "../browser/appearance";
import { SHOTS } from "../browser/screenshots";
import { directChat, drain } from "../engine-browser/chat-checks";
import { worldOfFile, type Client } from "../engine-browser/clients";
import { openQrKey } from "../src/history-key/qr-transfer";
import { totpCode } from "../test/totp-code";
import { inSettings, section, showSettings, statusLine } from "./settings-page";

const FIXTURES = resolve(__dirname, "../test/fixtures/files");

const world = worldOfFile("settings");

const events = (client: Client) => inSettings(client, (harness) => [...harness.events]);
const navButton = (page: Page, label: string) => page.getByRole("navigation").getByRole("button", { name: new RegExp(`^${label}`) });
/** The account pane's sections by place, for steps that do not depend on the language. */
const accountCard = (page: Page, place: "first" | "last" | number) => {
  const cards = page.locator(".tw-account > section");
  return place === "first" ? cards.first() : place === "last" ? cards.last() : cards.nth(place);
};

/** The section's pane, opened from the navigation. */
async function open(page: Page, label: string, name = label): Promise<void> {
  await navButton(page, label).click();
  await page.locator(".tw-settings-pane").getByRole("heading", { name, exact: true }).waitFor();
}

const VIEWPORT = { width: 1180, height: 760 };

/**
 * For each language and palette: draws the screen afresh at the section, brings it to the state by
 * steps that do not depend on the language, and takes "<screen>-<lang>-<theme>.png".
 */
async function screenshots(client: Client, shown: ShownSettings, screen: string, reach: (page: Page) => Promise<void> = async () => undefined) {
  const page = client.page;
  await page.setViewportSize({ width: 1180, height: 1400 });
  for (const { lang, theme } of LOOKS) {
    await inSettings(client, (harness, look: { lang: "en" | "ar"; theme: "vault" | "daylight" }) => harness.look(look.lang, look.theme), { lang, theme });
    await showSettings(client, shown);
    await page.locator(".tw-settings-pane").waitFor();
    await page.waitForLoadState("networkidle");
    await reach(page);
    await page.evaluate(() => document.fonts.ready);
    expect(await page.evaluate(() => document.documentElement.dir)).toBe(lang === "ar" ? "rtl" : "ltr");
    await page.screenshot({ path: `${SHOTS}/${screen}-${lang}-${theme}.png` });
  }
  await page.setViewportSize(VIEWPORT);
  await inSettings(client, (harness) => harness.look("en", "vault"));
  await showSettings(client, shown);
}

/** A client of an account with an e-mail address and a password, on the settings screen. */
async function aliceWithPassword(password: string) {
  const { user, session } = await world.control<{ user: { id: string }; session: { accessToken: string; refreshToken: string } }>(
    "POST",
    "/test/accounts",
    { username: "alice", email: "alice@example.test", password, historyKey: Buffer.alloc(32, 5).toString("base64url") },
  );
  const a1 = await world.client("a1", { userId: user.id, ...session });
  const shown: ShownSettings = { userId: user.id, username: "alice", confirmed: true };
  await showSettings(a1, shown);
  return { a1, userId: user.id, shown };
}

/** Types the password into the open re-authentication form and presses its final button. */
async function reauth(page: Page, password: string, button: string) {
  await page.getByLabel("Your password", { exact: true }).fill(password);
  await page.locator("form.tw-reauth").getByRole("button", { name: button, exact: true }).click();
}

test("account: a user name typed with @, a password change, the authenticator on and off, an e-mail change, log-outs, and the deletion", async () => {
  const { a1, userId, shown } = await aliceWithPassword("first password 1");
  const page = a1.page;
  await open(page, "Account");

  // User name with "@"
  await section(page, "Username").getByRole("button", { name: "Change" }).click();
  await page.getByLabel("New username").fill("@maya_l");
  await screenshots(a1, { ...shown, initialSection: "account" }, "settings-account-username", async (p) => {
    await accountCard(p, "first").locator("button").first().click();
    await p.locator("form input").first().fill("maya_l");
  });
  await section(page, "Username").getByRole("button", { name: "Change" }).click();
  await page.getByLabel("New username").fill("@maya_l");
  await page.getByRole("button", { name: "Save" }).click();
  await expect.poll(() => statusLine(page).textContent()).toBe("Username changed.");
  expect(await events(a1)).toContain("renamed maya_l");

  // Password change: the re-authentication by the old one, then the new one opens a re-authentication
  await section(page, "Password").getByRole("button", { name: "Change" }).click();
  await page.getByLabel("New password", { exact: true }).fill("second password 2");
  await page.getByLabel("New password again").fill("second password 2");
  await screenshots(a1, { ...shown, initialSection: "account" }, "settings-account-password", async (p) => {
    await accountCard(p, 1).locator("button").first().click();
  });
  await section(page, "Password").getByRole("button", { name: "Change" }).click();
  await page.getByLabel("New password", { exact: true }).fill("second password 2");
  await page.getByLabel("New password again").fill("second password 2");
  await reauth(page, "second password 2", "Change password");
  await expect.poll(() => section(page, "Password").getByRole("alert").textContent()).not.toBe("");
  await reauth(page, "first password 1", "Change password");
  await expect.poll(() => statusLine(page).textContent(), { timeout: 30_000 }).toBe("Password changed.");

  // Authenticator on: the QR code read back is the set-up's address, and its key makes the code
  await section(page, "Authenticator").getByRole("button", { name: "Turn on" }).click();
  const qr = section(page, "Authenticator").getByRole("img", { name: "Authenticator QR code" });
  await qr.waitFor();
  const shot = await qr.screenshot({ scale: "css" });
  const uri = await page.evaluate(async (png) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [image.width + 40, image.height + 40];
    const context = canvas.getContext("2d")!;
    context.fillStyle = "#fff";
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.drawImage(image, 20, 20);
    return Array.from(context.getImageData(0, 0, canvas.width, canvas.height).data);
  }, shot.toString("base64"));
  const box = await qr.boundingBox();
  const side = Math.round(box!.width) + 40;
  const decoded = jsQR(Uint8ClampedArray.from(uri), side, Math.round(box!.height) + 40);
  const key = (await section(page, "Authenticator").getByLabel("Authenticator key").textContent())!.replace(/ /g, "");
  expect(decoded?.data).toMatch(/^otpauth:\/\/totp\//);
  expect(new URL(decoded!.data).searchParams.get("secret")).toBe(key);
  await screenshots(a1, { ...shown, initialSection: "account" }, "settings-account-totp-setup", async (p) => {
    await accountCard(p, 2).locator("button").first().click();
    await p.locator(".tw-qr").waitFor();
  });
  await section(page, "Authenticator").getByRole("button", { name: "Turn on" }).click();
  const setupKey = (await section(page, "Authenticator").getByLabel("Authenticator key").textContent())!.replace(/ /g, "");
  await page.getByLabel("Code from the app").fill(totpCode(setupKey));
  await section(page, "Authenticator").locator("form").getByRole("button", { name: "Turn on" }).click();
  await expect.poll(() => statusLine(page).textContent()).toBe("Authenticator on. Keep these backup codes somewhere safe.");
  const codes = await section(page, "Authenticator").getByRole("list", { name: "Backup codes" }).getByRole("listitem").allTextContents();
  expect(codes).toHaveLength(10);

  // New codes, then off by a backup code
  await section(page, "Authenticator").getByRole("button", { name: "New backup codes" }).click();
  await page.getByLabel("Code from the app").fill(totpCode(setupKey));
  await page.getByRole("button", { name: "Make new codes" }).click();
  await expect.poll(() => statusLine(page).textContent()).toBe("New backup codes. The old ones no longer work.");
  const renewed = await section(page, "Authenticator").getByRole("list", { name: "Backup codes" }).getByRole("listitem").allTextContents();
  expect(renewed).toHaveLength(10);
  expect(renewed).not.toEqual(codes);
  await section(page, "Authenticator").getByRole("button", { name: "Turn off" }).click();
  await page.getByRole("button", { name: "Lost your phone? Use a backup code" }).click();
  await page.getByLabel("Backup code", { exact: true }).fill(codes[0]!);
  await reauth(page, "second password 2", "Turn off");
  await expect.poll(() => section(page, "Authenticator").getByRole("alert").textContent()).not.toBe("");
  await page.getByLabel("Backup code", { exact: true }).fill(renewed[0]!);
  await section(page, "Authenticator").getByRole("button", { name: "Cancel" }).click();
  await section(page, "Authenticator").getByRole("button", { name: "Turn off" }).click();
  await page.getByRole("button", { name: "Lost your phone? Use a backup code" }).click();
  await page.getByLabel("Backup code", { exact: true }).fill(renewed[0]!);
  await reauth(page, "second password 2", "Turn off");
  await expect.poll(() => statusLine(page).textContent()).toBe("Authenticator off.");

  // E-mail change: the re-authentication, then a code to each address
  await section(page, "Email").getByRole("button", { name: "Change" }).click();
  await page.getByLabel("Current email").fill("alice@example.test");
  await page.getByLabel("New email").fill("maya@example.test");
  await reauth(page, "second password 2", "Send codes");
  await page.getByLabel("Code sent to the new email").waitFor();
  const mailed = async (to: string) => (await world.control<{ code: string }[]>("GET", `/test/mail?to=${encodeURIComponent(to)}`)).at(-1)!.code;
  await page.getByLabel("Code sent to the current email").fill(await mailed("alice@example.test"));
  await page.getByLabel("Code sent to the new email").fill(await mailed("maya@example.test"));
  await page.getByRole("button", { name: "Change email" }).click();
  await expect.poll(() => statusLine(page).textContent()).toBe("Email changed.");

  // Log out one other device, then all others
  for (let count = 0; count < 3; count += 1) {
    const other = await world.session(userId);
    await world.control("POST", "/test/sessions/confirm", { accessToken: other.accessToken, confirmed: true });
  }
  await open(page, "Devices");
  await expect.poll(() => page.getByRole("button", { name: "Log out this device" }).count()).toBe(3);
  await screenshots(a1, { ...shown, initialSection: "devices" }, "settings-devices", async (p) => {
    await p.locator(".tw-device").nth(3).waitFor();
  });
  await open(page, "Devices");
  await page.getByRole("button", { name: "Log out this device" }).first().click();
  await expect.poll(() => page.getByRole("button", { name: "Log out this device" }).count()).toBe(2);
  await page.getByRole("button", { name: "Log out all other devices" }).click();
  await expect.poll(() => page.getByRole("button", { name: "Log out this device" }).count()).toBe(0);

  // Deletion: confirmed, re-authenticated, and this device cleared as by a sign-out
  await open(page, "Account");
  await section(page, "Delete account").getByRole("button", { name: "Delete" }).click();
  await screenshots(a1, { ...shown, initialSection: "account" }, "settings-account-delete", async (p) => {
    await accountCard(p, "last").locator("button").click();
    await p.locator(".tw-dialog").waitFor();
  });
  await open(page, "Account");
  await section(page, "Delete account").getByRole("button", { name: "Delete" }).click();
  await page.getByRole("dialog").getByRole("button", { name: "Continue" }).click();
  await reauth(page, "second password 2", "Delete my account");
  await expect.poll(() => events(a1)).toContain("deleted");
  expect(a1.shell.keychain.has("refresh-token")).toBe(false);
  expect(await page.evaluate(() => localStorage.getItem("velmor.signed-in"))).toBeNull();
  const databases = await page.evaluate(async () => (await indexedDB.databases()).map((db) => db.name));
  expect(databases).not.toContain("tarnwick-vault");
  expect(databases).not.toContain("velmor-cache");
  await expect(world.control("POST", "/test/sessions/access-token", { userId })).rejects.toThrow();
});

/** Whether the key opens the bio blob the service now holds for the user (AES-256-GCM of the sealed segment). */
async function opensBio(userId: string, readerId: string, key: string): Promise<boolean> {
  const { accessToken } = await world.control<{ accessToken: string }>("POST", "/test/sessions/access-token", { userId: readerId });
  const response = await fetch(`${world.service.apiBase}/v1/profiles/${userId}`, { headers: { Authorization: `Bearer ${accessToken}` } });
  const { segments } = (await response.json()) as { segments: { segment: string; blob: string }[] };
  const blob = segments.find((entry) => entry.segment === "bio");
  if (!blob) return false;
  const bytes = Buffer.from(blob.blob, "base64url");
  const decipher = createDecipheriv("aes-256-gcm", Buffer.from(key, "base64url"), bytes.subarray(17, 29));
  decipher.setAAD(Buffer.from(`tarnwick profile v1 ${userId} bio`));
  decipher.setAuthTag(bytes.subarray(bytes.length - 16));
  try {
    decipher.update(bytes.subarray(29, bytes.length - 16));
    decipher.final();
    return true;
  } catch {
    return false;
  }
}

/** What B's engine opens of A's profile, with the photo's media type and size. */
const peerView = (client: Client, userId: string) =>
  inSettings(
    client,
    async (harness, id: string) => {
      await harness.engine.processInbox();
      harness.profiles.forgetPeerProfiles(id);
      const { name, bio, photo } = await harness.profiles.peerProfile(id);
      return { name, bio, photo: photo ? `${photo.type} ${photo.data.length > 0}` : null };
    },
    userId,
  );

test("profile: a connected peer sees the name, bio and photo, then no bio after Nobody; earlier photos, preview, people", async () => {
  const { alice, bob, a1, b1 } = await directChat(world);
  await world.control("POST", "/test/contacts", { userId: alice.userId, otherId: bob.userId });
  const shown: ShownSettings = { userId: alice.userId, username: "alice", confirmed: true };
  await showSettings(a1, shown);
  const page = a1.page;
  await page.locator(".tw-settings-pane .tw-profile").waitFor();
  await expect.poll(() => section(page, "Your profile").getByRole("button", { name: "Save" }).isEnabled()).toBe(true);

  await page.getByLabel("First name").fill("Alice");
  await page.getByLabel("Last name").fill("Liddell");
  await page.getByLabel("Bio").fill("Curiouser and curiouser.");
  await section(page, "Your profile").getByRole("button", { name: "Save" }).click();
  await expect.poll(() => statusLine(page).textContent()).toBe("Profile saved.");
  for (const file of ["transparent.png", "rotated.jpg"]) {
    await page.getByLabel("Choose a profile photo").setInputFiles(resolve(FIXTURES, file));
    // the status line, or the refusal in its place
    const outcome = page.locator(".tw-settings-line, .tw-profile [role=alert]").first();
    await expect.poll(() => outcome.textContent(), { timeout: 30_000 }).toBe("Photo saved.");
  }
  await expect.poll(() => drain(b1).then(() => peerView(b1, alice.userId)), { timeout: 30_000 }).toEqual({
    name: "Alice Liddell",
    bio: "Curiouser and curiouser.",
    photo: "image/jpeg true",
  });

  // Earlier photos and the preview for each viewer
  await section(page, "Earlier photos").getByRole("button", { name: "Earlier photo" }).click();
  await screenshots(a1, { ...shown, initialSection: "profile" }, "settings-profile", async (p) => {
    await p.locator(".tw-profile-thumb").first().click();
  });
  const preview = section(page, "My Profile preview");
  await expect.poll(() => preview.getByText("Curiouser and curiouser.").count()).toBe(1);
  await preview.getByLabel("Preview as").selectOption("stranger");
  await expect.poll(() => preview.getByText("Curiouser and curiouser.").count()).toBe(0);

  // Privacy: the bio for nobody; B's old bio key opens nothing of the new blob
  const oldKeys = await inSettings(b1, async (harness, id: string) => (await harness.vault.vault.read()).profileKeys[id], alice.userId);
  expect(await opensBio(alice.userId, bob.userId, oldKeys!.bio!)).toBe(true);
  await open(page, "Privacy and security");
  await screenshots(a1, { ...shown, initialSection: "privacy" }, "settings-privacy");
  await open(page, "Privacy and security");
  await page.getByLabel("Bio", { exact: true }).selectOption("nobody");
  await expect.poll(() => drain(b1).then(() => peerView(b1, alice.userId)), { timeout: 30_000 }).toEqual({
    name: "Alice Liddell",
    bio: "",
    photo: "image/jpeg true",
  });
  expect(await opensBio(alice.userId, bob.userId, oldKeys!.bio!)).toBe(false);

  // People: the connection, removed
  await open(page, "Connections and blocked");
  await page.getByText("@bob").waitFor();
  await screenshots(a1, { ...shown, initialSection: "people" }, "settings-people", async (p) => {
    await p.locator(".tw-settings-people li").first().waitFor();
  });
  await open(page, "Connections and blocked");
  await page.getByRole("button", { name: "Remove" }).click();
  await page.getByText("None yet.").waitFor();

  // The remaining sections as they look
  for (const [screen, initialSection] of [
    ["settings-lock", "lock"],
    ["settings-notifications", "notifications"],
    ["settings-storage", "storage"],
    ["settings-appearance", "appearance"],
    ["settings-business", "business"],
    ["settings-emoji", "emoji"],
  ] as const) {
    await screenshots(a1, { ...shown, initialSection }, screen);
  }
});

test("a narrow window shows either the list or the section", async () => {
  const alice = await world.account("alice");
  const a1 = await world.client("a1", alice);
  await a1.page.setViewportSize({ width: 600, height: 900 });
  await showSettings(a1, { userId: alice.userId, username: "alice", confirmed: true });
  const page = a1.page;
  const root = page.locator(".tw-settings");
  expect(await root.getAttribute("data-pane")).toBe("list");
  expect(await page.locator(".tw-settings-nav").isVisible()).toBe(true);
  expect(await page.locator(".tw-settings-content").isVisible()).toBe(false);
  await navButton(page, "Appearance").click();
  expect(await root.getAttribute("data-pane")).toBe("section");
  expect(await page.locator(".tw-settings-nav").isVisible()).toBe(false);
  expect(await page.getByRole("heading", { name: "Appearance", exact: true }).isVisible()).toBe(true);
  await page.screenshot({ path: `${SHOTS}/settings-narrow-section-en-vault.png` });
  await page.getByRole("button", { name: "Back to settings" }).click();
  expect(await root.getAttribute("data-pane")).toBe("list");
  expect(await page.locator(".tw-settings-nav").isVisible()).toBe(true);
  await page.screenshot({ path: `${SHOTS}/settings-narrow-list-en-vault.png` });
});

test("devices: a pasted QR login code hands the new device the history key; No sends nothing", async () => {
  const alice = await world.account("alice");
  const a1 = await world.client("a1", alice);
  const shown: ShownSettings = { userId: alice.userId, username: "alice", confirmed: true, initialSection: "devices" };
  await showSettings(a1, shown);
  const page = a1.page;
  await world.control("POST", "/test/pow", { difficulty: 0 });
  const device = { name: "Firefox on Linux", platform: "web", appVersion: "0.1.13" };
  /** A new device's QR login, as its start page begins one: the flow and the text to paste. */
  const newDevice = async () => {
    const { challenge } = await world.control<{ challenge: string }>("POST", "/v1/pow/challenge", { purpose: "qr" });
    const started = await world.control<{ flowId: string; qrToken: string }>("POST", "/v1/auth/qr/start", { pow: { challenge, nonce: "0" }, device });
    const secret = randomBytes(32);
    return { ...started, secret, pasted: `https://velmor.test/qr#${started.qrToken}.${secret.toString("base64url")}` };
  };
  const paste = async (p: Page, text: string) => {
    await p.locator(".tw-settings-pane form input").fill(text);
    await p.locator(".tw-settings-pane form button[type=submit]").click();
  };

  const refused = await newDevice();
  await screenshots(a1, shown, "settings-devices-qr", async (p) => {
    await paste(p, refused.pasted);
    await p.locator(".tw-qr-approve button").first().waitFor();
  });
  await paste(page, refused.pasted);
  await page.getByText("Log in on Firefox on Linux?").waitFor();
  const before = (await world.service.requests()).length;
  await page.getByRole("button", { name: "No", exact: true }).click();
  await page.getByLabel("Approve a QR login: paste the code from the new device").waitFor();
  expect((await world.service.requests()).slice(before).filter(({ path }) => path.startsWith("/v1/auth/qr/"))).toEqual([]);

  const approved = await newDevice();
  await paste(page, approved.pasted);
  await page.getByRole("button", { name: "Yes, log in" }).click();
  await expect.poll(() => page.locator(".tw-settings-line").textContent()).toBe("Done. The new device is logging in.");
  const finished = await world.control<{ qrKey: string; user: { id: string } }>("POST", "/v1/auth/login/finish", {
    flowId: approved.flowId,
    device,
    transport: "bearer",
  });
  expect(finished.user.id).toBe(alice.userId);
  const historyKey = await inSettings(a1, async (harness) => harness.base64url.encode((await harness.vault.vault.read()).historyKey!));
  const opened = await openQrKey(Buffer.from(finished.qrKey, "base64url"), approved.secret, alice.userId);
  expect(Buffer.from(opened!).toString("base64url")).toBe(historyKey);
});

test("a language chosen in the appearance section reloads the page right to left", async () => {
  const alice = await world.account("alice");
  const a1 = await world.client("a1", alice);
  await showSettings(a1, { userId: alice.userId, username: "alice", confirmed: true, initialSection: "appearance" });
  const page = a1.page;
  const reloaded = page.waitForEvent("load");
  await page.getByRole("combobox", { name: "Language" }).selectOption("ar");
  await reloaded;
  expect(await page.evaluate(() => [document.documentElement.lang, document.documentElement.dir])).toEqual(["ar", "rtl"]);
  await page.evaluate(() => localStorage.removeItem("tw-appearance"));
});
