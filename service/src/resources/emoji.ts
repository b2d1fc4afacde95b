// "/v1/emoji": the account's sealed keyring, its own and the official emoji packs, and their items.
// Writes come only from a confirmed session of the pack's owner.
import { authenticate, type Caller } from "../auth.ts";
import { bytesField, integerField, uuidField } from "../body-fields.ts";
import { notFound } from "../chat-access.ts";
import type { StoredPack } from "../emoji-store.ts";
import { noContent, objectBody, ok, ServiceError, type Request, type Router } from "../http.ts";
import { requireConfirmed } from "../session-access.ts";
import type { Store } from "../store.ts";

export const MAX_KEYRING_BYTES = 64 * 1024;
export const MAX_OWN_PACKS = 200;
export const MAX_MANIFEST_BYTES = 256 * 1024;
export const MAX_PACK_ITEMS = 2000;
/** IV, at most 65,536 image bytes, the tag. */
export const MAX_ITEM_BLOB_BYTES = 12 + 65_536 + 16;
const MIN_SEALED_BYTES = 12 + 16 + 1;

const forbidden = (message: string) => new ServiceError(403, "forbidden", message);
const conflict = (code: string, message: string) => new ServiceError(409, code, message);

export function packRecord(pack: StoredPack) {
  const record: { id: string; official: boolean; reserved: boolean; blocked: boolean; version: number; manifest?: string; items: string[] } = {
    id: pack.id,
    official: pack.official,
    reserved: pack.reserved,
    blocked: pack.blocked,
    version: pack.version,
    items: pack.blocked ? [] : [...pack.items],
  };
  if (!pack.blocked) record.manifest = pack.manifest.toString("base64url");
  return record;
}

function sealedField(value: unknown, name: string, maxBytes: number): Buffer {
  const bytes = bytesField(value, name, maxBytes);
  if (bytes.length < MIN_SEALED_BYTES) throw new ServiceError(400, "bad_request", `${name} is too short to be sealed.`);
  return bytes;
}

export function addEmojiRoutes(router: Router, store: Store): void {
  const emoji = store.emoji;
  /** The caller, when it is a confirmed session. */
  const writer = (request: Request): Caller => {
    const caller = authenticate(request, store);
    requireConfirmed(caller);
    return caller;
  };
  /** The caller's own pack, for a write. */
  const ownPack = (request: Request, caller: Caller): StoredPack => {
    const pack = emoji.pack(request.params.id ?? "");
    if (!pack) throw notFound();
    if (pack.owner !== caller.account.id) throw forbidden("Only the pack's owner can change it.");
    return pack;
  };
  const unblocked = (pack: StoredPack) => {
    if (pack.blocked) throw forbidden("This pack was blocked after a report.");
    return pack;
  };

  router.add("GET", "/v1/emoji/keyring", (request) => {
    const blob = emoji.keyrings.get(authenticate(request, store).account.id);
    return ok(blob ? { blob: blob.toString("base64url") } : {});
  });

  router.add("PUT", "/v1/emoji/keyring", (request) => {
    const caller = writer(request);
    emoji.keyrings.set(caller.account.id, sealedField(objectBody(request).blob, "blob", MAX_KEYRING_BYTES));
    return noContent();
  });

  router.add("GET", "/v1/emoji/official", (request) => {
    authenticate(request, store);
    return ok({ packs: emoji.officialPacks().map(packRecord) });
  });

  router.add("GET", "/v1/emoji/packs/{id}", (request) => {
    authenticate(request, store);
    const pack = emoji.pack(request.params.id ?? "");
    if (!pack) throw notFound();
    return ok(packRecord(pack));
  });

  router.add("POST", "/v1/emoji/packs", (request) => {
    const caller = writer(request);
    const body = objectBody(request);
    const id = uuidField(body.id, "id");
    const manifest = sealedField(body.manifest, "manifest", MAX_MANIFEST_BYTES);
    if (emoji.pack(id)) throw conflict("pack_exists", "A pack with this id already exists.");
    if (emoji.ownedBy(caller.account.id) >= MAX_OWN_PACKS) {
      throw forbidden(`You can have at most ${MAX_OWN_PACKS} emoji packs.`);
    }
    const pack = emoji.create({ id, owner: caller.account.id, official: false, reserved: false, blocked: false, version: 1, manifest, items: [] });
    return ok(packRecord(pack));
  });

  router.add("PUT", "/v1/emoji/packs/{id}", (request) => {
    const caller = writer(request);
    const pack = unblocked(ownPack(request, caller));
    const body = objectBody(request);
    const manifest = sealedField(body.manifest, "manifest", MAX_MANIFEST_BYTES);
    const version = integerField(body.version, "version", 1);
    if (version !== pack.version) {
      throw conflict("version_conflict", "This pack was changed on another device. Reload it and try again.");
    }
    pack.manifest = manifest;
    pack.version += 1;
    return ok({ version: pack.version });
  });

  router.add("DELETE", "/v1/emoji/packs/{id}", (request) => {
    emoji.remove(ownPack(request, writer(request)));
    return noContent();
  });

  router.add("POST", "/v1/emoji/packs/{id}/items", (request) => {
    const caller = writer(request);
    const pack = unblocked(ownPack(request, caller));
    const body = objectBody(request);
    const itemId = uuidField(body.id, "id");
    const blob = sealedField(body.blob, "blob", MAX_ITEM_BLOB_BYTES);
    if (emoji.hasItem(itemId)) throw conflict("item_exists", "An emoji with this id already exists.");
    if (pack.items.length >= MAX_PACK_ITEMS) throw forbidden(`A pack holds at most ${MAX_PACK_ITEMS} emoji.`);
    emoji.addItem(pack, itemId, blob);
    return noContent();
  });

  router.add("DELETE", "/v1/emoji/packs/{id}/items/{itemId}", (request) => {
    const pack = ownPack(request, writer(request));
    if (!emoji.removeItem(pack, request.params.itemId ?? "")) throw notFound();
    return noContent();
  });

  router.add("GET", "/v1/emoji/items/{id}", (request) => {
    authenticate(request, store);
    const item = emoji.item(request.params.id ?? "");
    if (!item || item.pack.blocked) throw notFound();
    return { status: 200, body: item.bytes, headers: { "Content-Type": "application/octet-stream" } };
  });
}
