import type { Page } from "playwright-core";

export interface Appearance {
  theme?: "vault" | "daylight" | "auto";
  lang?: "en" | "ar";
  accent?: string;
  text?: string;
  reduceMotion?: boolean;
}

/** Stores the appearance record of the origin, as the appearance settings do, then loads the path. */
export async function openWithAppearance(page: Page, origin: string, path: string, appearance: Appearance): Promise<void> {
  if (!page.url().startsWith(origin)) await page.goto(`${origin}${path}`);
  await page.evaluate((record) => localStorage.setItem("tw-appearance", record), JSON.stringify(appearance));
  await page.goto(`${origin}${path}`);
  await page.waitForLoadState("networkidle");
  await page.evaluate(() => document.fonts.ready);
}

/** The four looks of every screenshot: each language in the dark and the light palette. */
export const LOOKS = [
  { lang: "en", theme: "vault" },
  { lang: "en", theme: "daylight" },
  { lang: "ar", theme: "vault" },
  { lang: "ar", theme: "daylight" },
] as const;
