// Collects every page security policy violation of a browser context: the page's
// securitypolicyviolation events and the browser's console reports, plus uncaught page errors.
import type { BrowserContext, Page } from "playwright-core";

export interface Watch {
  violations: string[];
  errors: string[];
  /** Forgets what was collected so far (after a violation a test provoked on purpose). */
  clear(): void;
}

const LISTENER = `document.addEventListener("securitypolicyviolation", (event) => {
  window.__velmorPolicyViolation(event.violatedDirective + " blocked " + (event.blockedURI || "inline") + " in " + event.documentURI);
}, true);`;

export async function watchPolicy(context: BrowserContext): Promise<Watch> {
  const watch: Watch = {
    violations: [],
    errors: [],
    clear() {
      watch.violations.length = 0;
      watch.errors.length = 0;
    },
  };
  await context.exposeFunction("__velmorPolicyViolation", (text: string) => watch.violations.push(text));
  await context.addInitScript({ content: LISTENER });
  const follow = (page: Page) => {
    page.on("console", (message) => {
      if (/Content Security Policy|Refused to/i.test(message.text())) watch.violations.push(message.text());
    });
    page.on("pageerror", (error) => watch.errors.push(error.message));
  };
  context.pages().forEach(follow);
  context.on("page", follow);
  return watch;
}
