// Starts Debian's Chromium through playwright-core with a fresh profile.
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, join } from "node:path";
import { chromium, type BrowserContext } from "playwright-core";

// Headless comes from the launch option below, which passes --headless itself.
const FLAGS = [
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

/** The browser: VELMOR_CHROMIUM when set, else the first chromium on PATH. */
export function chromiumPath(): string {
  const given = process.env.VELMOR_CHROMIUM;
  if (given) return given;
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error("no Chromium found: install Debian's chromium or set VELMOR_CHROMIUM");
}

export interface Browser {
  context: BrowserContext;
  close(): Promise<void>;
}

/** Starts on a fresh profile, or on the given one, which then outlives the browser (for a restart); in UTC unless told. */
export async function startChromium(given?: string, { timezoneId = "UTC" }: { timezoneId?: string } = {}): Promise<Browser> {
  const profile = given ?? mkdtempSync(join(tmpdir(), "velmor-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args: FLAGS,
    // Chromium's sandbox cannot run as root; Playwright then passes --no-sandbox itself.
    chromiumSandbox: process.getuid?.() !== 0,
    viewport: { width: 1180, height: 760 },
    locale: "en-US",
    timezoneId,
  });
  return {
    context,
    async close() {
      await context.close();
      if (given === undefined) rmSync(profile, { recursive: true, force: true });
    },
  };
}
