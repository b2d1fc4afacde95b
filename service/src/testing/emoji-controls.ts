// "/test/emoji/...": what the service team does with emoji packs (adds official or reserved packs,
// blocks a pack after a report), and badge settings stored as they are, past the status rule.
import { booleanField, bytesField, listField, objectField, optionalBoolean, textField } from "../body-fields.ts";
import { notFound } from "../chat-access.ts";
import { fixtureEmojiPng } from "../emoji-fixture-images.ts";
import { badRequest, noContent, objectBody, ok, type Router } from "../http.ts";
import { packRecord } from "../resources/emoji.ts";
import type { BadgeSettings, Store } from "../store.ts";

const MAX_TEST_ITEMS = 2100;

export function addEmojiControls(router: Router, store: Store): void {
  router.add("POST", "/test/emoji/packs", (request) => {
    const body = objectBody(request);
    const items = listField(body.items, "items", MAX_TEST_ITEMS, (element) => {
      const item = objectField(element, "item");
      const image = item.image === undefined ? fixtureEmojiPng(item.name === undefined ? 0 : String(item.name).length * 47) : bytesField(item.image, "image");
      return { name: textField(item.name, "name", 64), image };
    });
    const pack = store.emoji.addOfficial({ title: textField(body.title, "title", 64), reserved: optionalBoolean(body.reserved, "reserved") ?? false, items });
    return ok(packRecord(pack));
  });

  router.add("POST", "/test/emoji/packs/{id}/blocked", (request) => {
    const pack = store.emoji.pack(request.params.id ?? "");
    if (!pack) throw notFound();
    pack.blocked = booleanField(objectBody(request).blocked, "blocked");
    return noContent();
  });

  router.add("POST", "/test/badge-settings", (request) => {
    const body = objectBody(request);
    const userId = body.userId;
    if (typeof userId !== "string" || !store.accounts.has(userId)) throw badRequest("userId must be an account's user id.");
    store.badges.set(userId, objectField(body.settings, "settings") as BadgeSettings);
    return noContent();
  });
}
