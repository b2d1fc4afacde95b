import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { IndexHtmlTransformHook } from "vite";
import { describe, expect, it } from "vitest";
import { prestartScriptText, rootLayout } from "./root-layout";

const UI = join(__dirname, "..");
const hook = (rootLayout().transformIndexHtml as { handler: IndexHtmlTransformHook }).handler;
const layout = async (page: string) =>
  (await hook.call({} as never, readFileSync(join(UI, page), "utf8"), { filename: page } as never)) as string;

const HEAD_ORDER = [
  '<meta charset="UTF-8" />',
  '<meta name="viewport" content="width=device-width, initial-scale=1, viewport-fit=cover, interactive-widget=resizes-content" />',
  "<script>",
  '<meta name="theme-color" content="#0E1114" />',
  '<meta name="color-scheme" content="dark light" />',
  "<title>",
  '<meta name="description" content="Velmor: end-to-end encrypted messaging." />',
  '<link rel="manifest" href="/manifest.webmanifest" />',
  '<meta name="referrer" content="no-referrer" />',
  '<meta name="robots" content="noindex, nofollow" />',
  '<link rel="icon" href="/favicon.svg" type="image/svg+xml" />',
  '<link rel="icon" href="/favicon.png" type="image/png" sizes="32x32" />',
  '<link rel="apple-touch-icon" href="/icons/apple-touch-icon.png" />',
];

describe("root layout", () => {
  it.each([
    ["index.html", "Velmor", false],
    ["chats/index.html", "Velmor", false],
    ["qr/index.html", "Approve a login", false],
    ["404.html", "Velmor", true],
    ["404/index.html", "Velmor", true],
    ["_not-found/index.html", "Velmor", true],
  ])("%s", async (page, title, notFound) => {
    const html = await layout(page);
    expect(html).toContain('<html lang="en" dir="ltr" data-theme="vault">');
    const positions = HEAD_ORDER.map((part) => html.indexOf(part));
    expect(positions.every((at) => at > 0)).toBe(true);
    expect(positions).toEqual([...positions].sort((a, b) => a - b));
    expect(html).toContain(`<title>${title}</title>`);
    expect(html.includes('<meta name="robots" content="noindex" />')).toBe(notFound);
    // The pre-start script is the first script, inlined byte for byte, and styles come only from files.
    const firstScript = /<script>([\s\S]*?)<\/script>/.exec(html);
    expect(html.indexOf("<script")).toBe(firstScript?.index);
    expect(firstScript?.[1]).toBe(prestartScriptText());
    expect(html).not.toMatch(/<style|\sstyle=/);
  });

  it("refuses a page without the layout's markers", async () => {
    await expect(layout("vite.config.ts")).rejects.toThrow(/root layout/);
  });
});
