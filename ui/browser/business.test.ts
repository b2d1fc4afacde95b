// The business views on the gallery page in Chromium under the page security policy, in English and
// Arabic, dark and light: the editor (its requests answered by a small fake of the service's business
// routes), the card in the info panel at a closed and an open instant, and the chat's "About" region
// with the away note and the quick-reply list.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { LOOKS, openWithAppearance } from "./appearance";
import { useGalleryPage } from "./gallery-page";
import { SHOTS } from "./screenshots";

/** Monday 2 March 2026, 12:30 and 10:00 in Berlin. */
const CLOSED_AT = new Date("2026-03-02T11:30:00Z");
const OPEN_AT = new Date("2026-03-02T09:00:00Z");

/** What the fake answers: the own card, the sealed replies (always none) and a refusal of the next PUT. */
const business = { card: null as unknown, refuseNext: false };

function fakeBusinessApi(): Promise<Server> {
  const server = createServer(async (request, response) => {
    const chunks: Buffer[] = [];
    for await (const chunk of request) chunks.push(chunk as Buffer);
    const body = chunks.length ? JSON.parse(Buffer.concat(chunks).toString("utf8")) : undefined;
    const json = (status: number, value?: unknown) => {
      response.writeHead(status, { "Content-Type": "application/json" });
      response.end(value === undefined ? undefined : JSON.stringify(value));
    };
    const route = `${request.method} ${new URL(request.url ?? "/", "http://x").pathname}`;
    if (route === "GET /v1/business/me") return json(200, { card: business.card });
    if (route === "GET /v1/business/quick-replies") return json(200, { blob: "" });
    if (request.method === "PUT" && business.refuseNext) {
      business.refuseNext = false;
      return json(400, { error: { code: "bad_request", message: "Unknown time zone." } });
    }
    if (route === "PUT /v1/business/me") return json(200, (business.card = body));
    if (route === "DELETE /v1/business/me") return json(204, (business.card = null) ?? undefined);
    if (route === "PUT /v1/business/quick-replies") return json(204);
    return json(404, { error: { code: "not_found", message: "Not found." } });
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

let api: Server | undefined;
beforeAll(async () => {
  api = await fakeBusinessApi();
});
afterAll(() => new Promise((done) => (api ? api.close(done) : done(undefined))));

const gallery = useGalleryPage({ serviceOrigin: () => `http://127.0.0.1:${(api!.address() as AddressInfo).port}` });

const shot = (name: string, lang: string, theme: string, fullPage = true) =>
  gallery.page.screenshot({ path: `${SHOTS}/${name}-${lang}-${theme}.png`, fullPage });
const click = (name: RegExp) => gallery.page.getByRole("button", { name }).first().click();

describe("the business views", () => {
  it.each(LOOKS)("editor in %o", async ({ lang, theme }) => {
    business.card = null;
    const ar = lang === "ar";
    await openWithAppearance(gallery.page, gallery.origin, "/gallery/?business=editor", { lang, theme });
    await gallery.page.waitForSelector(".tw-business-editor");
    await shot("business-editor-empty", lang, theme);

    await gallery.page.getByRole("switch").nth(0).click();
    await gallery.page.getByRole("switch").nth(1).click();
    await click(ar ? /إضافة استراحة/ : /Add a break/);
    await gallery.page.getByLabel(ar ? "التعريف (يظهر في محادثة فارغة)" : "Intro (shown on an empty chat)").fill("Bike repairs since 1998.");
    await click(ar ? /^نشر$/ : /^Publish$/);
    await gallery.page.waitForSelector(".tw-business-line-status");
    await shot("business-editor-published", lang, theme);
    await shot("business-editor-breaks", lang, theme);

    business.refuseNext = true;
    await click(ar ? /^حفظ$/ : /^Save$/);
    await gallery.page.waitForSelector(".tw-business-line-alert");
    await gallery.page.locator(".tw-business-line").scrollIntoViewIfNeeded();
    await shot("business-editor-line-alert", lang, theme, false);
    await click(ar ? /^إزالة$/ : /^Take down$/);
    await gallery.page.waitForSelector(".tw-business-line-status");
    await gallery.page.locator(".tw-business-line").scrollIntoViewIfNeeded();
    await shot("business-editor-line-taken-down", lang, theme, false);

    const add = gallery.page.getByRole("button", { name: ar ? "إضافة رد سريع" : "Add quick reply" });
    for (let n = 0; n < 50; n += 1) await add.click();
    expect(await add.isDisabled()).toBe(true);
    // Shortcuts only: the gallery has no vault, so only a list without texts (stored as none) can be saved.
    const shortcut = gallery.page.getByLabel(ar ? "الاختصار" : "Shortcut", { exact: true }).first();
    await shortcut.fill("hours!");
    expect(await shortcut.inputValue()).toBe("hours");
    await click(ar ? /حفظ الردود السريعة/ : /Save quick replies/);
    await gallery.page.waitForSelector(".tw-business-line-status");
    await shot("business-editor-50-rows", lang, theme);
    await gallery.page.locator(".tw-business-line").scrollIntoViewIfNeeded();
    await shot("business-editor-line-saved", lang, theme, false);
  }, 180_000);

  it.each(LOOKS)("card views in %o", async ({ lang, theme }) => {
    for (const [name, time] of [
      ["closed", CLOSED_AT],
      ["open", OPEN_AT],
    ] as const) {
      await gallery.page.clock.setFixedTime(time);
      await openWithAppearance(gallery.page, gallery.origin, "/gallery/?business=info", { lang, theme });
      await gallery.page.locator(".tw-business-hours summary").click();
      await shot(`business-info-${name}`, lang, theme);
    }
    await gallery.page.clock.setFixedTime(CLOSED_AT);
    await openWithAppearance(gallery.page, gallery.origin, "/gallery/?business=chat", { lang, theme });
    await gallery.page.waitForSelector(".tw-business-about");
    await shot("business-about-away-replies", lang, theme);
  }, 120_000);
});
