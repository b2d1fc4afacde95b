// Steps of the sign-in card as a user takes them, for the journeys that go on into the chats.
import type { Page } from "playwright-core";
import type { TestService } from "./local-service";

export const heading = (page: Page, name: string) => page.getByRole("heading", { name, exact: true });

export async function latestCode(service: TestService, email: string): Promise<string> {
  const mail = (await service.control("GET", `/test/mail?to=${encodeURIComponent(email)}`)) as { code: string }[];
  const code = mail.at(-1)?.code;
  if (!code) throw new Error(`no code mailed to ${email}`);
  return code;
}

/** From the start page through the e-mail step to the code step. */
export async function toCodeStep(page: Page, origin: string, email: string): Promise<void> {
  await page.goto(`${origin}/`);
  await heading(page, "Log in to Velmor").waitFor();
  await page.getByRole("button", { name: "Log in with email" }).click();
  await page.getByLabel("Email").fill(email);
  await page.getByRole("button", { name: "Continue" }).click();
  await heading(page, "Enter the 6-digit code").waitFor();
}

/** From the start page through the e-mail step to the mailed code, entered. */
export async function signInByCode(page: Page, origin: string, service: TestService, email: string): Promise<void> {
  await toCodeStep(page, origin, email);
  await page.getByLabel("Code", { exact: true }).fill(await latestCode(service, email));
}

/** A new account signed up in the page, up to the chats page. */
export async function signUp(page: Page, origin: string, service: TestService, email: string, username: string): Promise<void> {
  await signInByCode(page, origin, service, email);
  await heading(page, "Choose a username").waitFor();
  await page.getByLabel("Username").fill(`@${username}`);
  await page.getByRole("button", { name: "Continue" }).click();
  await heading(page, "Your recovery key").waitFor({ timeout: 45_000 });
  await page.getByRole("button", { name: "Continue" }).click();
  await page.waitForURL(`${origin}/chats/`);
}

/** The first-run name form of a new account, filled in (in any language): the page goes on to the chats. */
export async function nameYourself(page: Page, first: string): Promise<void> {
  const form = page.locator(".tw-name-form");
  await form.waitFor({ timeout: 45_000 });
  await form.locator("input:not([type=file])").first().fill(first);
  await form.locator("button[type=submit]").click();
  await page.locator(".tw-shell").waitFor();
}
