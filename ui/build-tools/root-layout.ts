// Writes the shared head of every page around its title. The pre-start appearance script is
// inlined from its file with the table of allowed values filled in, so its hash is the same on
// every page and every build.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import type { Plugin } from "vite";
import { APPEARANCE_VALUES } from "../src/layout/appearance-values";

export const PRESTART_SCRIPT_FILE = resolve(__dirname, "../src/layout/prestart.js");

export function prestartScriptText(): string {
  return readFileSync(PRESTART_SCRIPT_FILE, "utf8").trimEnd().replace("APPEARANCE_VALUES", JSON.stringify(APPEARANCE_VALUES));
}

const HEAD_START = "<!--root-layout:head-start-->";
const HEAD_END = "<!--root-layout:head-end-->";

function headStart(): string {
  return [
    `<meta charset="UTF-8" />`,
    `<meta name="viewport" content="width=device-width, initial-scale=1, viewport-fit=cover, interactive-widget=resizes-content" />`,
    `<script>${prestartScriptText()}</script>`,
    `<meta name="theme-color" content="#0E1114" />`,
    `<meta name="color-scheme" content="dark light" />`,
  ].join("\n    ");
}

function headEnd(): string {
  return [
    `<meta name="description" content="Velmor: end-to-end encrypted messaging." />`,
    `<link rel="manifest" href="/manifest.webmanifest" />`,
    `<meta name="referrer" content="no-referrer" />`,
    `<meta name="robots" content="noindex, nofollow" />`,
    `<link rel="icon" href="/favicon.svg" type="image/svg+xml" />`,
    `<link rel="icon" href="/favicon.png" type="image/png" sizes="32x32" />`,
    `<link rel="apple-touch-icon" href="/icons/apple-touch-icon.png" />`,
  ].join("\n    ");
}

export function rootLayout(): Plugin {
  return {
    name: "velmor-root-layout",
    transformIndexHtml: {
      order: "pre",
      handler(html, context) {
        if (!html.includes(HEAD_START) || !html.includes(HEAD_END)) {
          throw new Error(`${context.filename}: the page lacks the root layout's head markers`);
        }
        return html.replace(HEAD_START, headStart()).replace(HEAD_END, headEnd());
      },
    },
  };
}
