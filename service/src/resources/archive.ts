// "/v1/archive": the caller identity's sealed message archive.
import { bytesField, integerQuery, listField, objectField, uuidField } from "../body-fields.ts";
import { acting, chatOf } from "../chat-access.ts";
import type { Clock } from "../clock.ts";
import { badRequest, noContent, objectBody, ok, type Router } from "../http.ts";
import type { Store } from "../store.ts";

export const ARCHIVE_UPLOAD_MAX = 100;
const ARCHIVE_PAGE_DEFAULT = 50;
const ARCHIVE_PAGE_MAX = 100;
const MAX_BLOB_BYTES = 256 * 1024;

interface Upload {
  chatId: string;
  messageId: string;
  blob: Buffer;
}

function uploadOf(value: unknown): Upload {
  const entry = objectField(value, "entries[]");
  return {
    chatId: uuidField(entry.chatId, "entries[].chatId"),
    messageId: uuidField(entry.messageId, "entries[].messageId"),
    blob: bytesField(entry.blob, "entries[].blob", MAX_BLOB_BYTES),
  };
}

export function addArchiveRoutes(router: Router, store: Store, clock: Clock): void {
  router.add("POST", "/v1/archive", (request) => {
    const { identity } = acting(request, store);
    const uploads = listField(objectBody(request).entries, "entries", ARCHIVE_UPLOAD_MAX, uploadOf);
    for (const upload of uploads) chatOf(store, upload.chatId, identity, "entries[].chatId");
    const skipped: string[] = [];
    for (const { chatId, messageId, blob } of uploads) {
      const sortAt = store.messages.get(chatId, messageId)?.at ?? clock.now();
      const kept = !store.messages.isRevoked(chatId, messageId) && store.archive.put(identity, chatId, messageId, blob, sortAt);
      if (!kept) skipped.push(messageId);
    }
    return ok({ skipped });
  });

  router.add("GET", "/v1/archive", (request) => {
    const { identity } = acting(request, store);
    const chat = chatOf(store, request.query.get("chatId"), identity);
    const limit = integerQuery(request.query, "limit", ARCHIVE_PAGE_DEFAULT, 1, ARCHIVE_PAGE_MAX);
    const before = request.query.get("before") ?? undefined;
    const page = store.archive.page(identity, chat.id, limit, before);
    if (!page) throw badRequest("before is not a cursor of this archive.");
    return ok({
      entries: page.entries.map((entry) => ({ messageId: entry.messageId, blob: entry.blob.toString("base64url") })),
      nextCursor: page.nextCursor,
    });
  });

  router.add("POST", "/v1/archive/delete", (request) => {
    const { identity } = acting(request, store);
    const body = objectBody(request);
    const chat = chatOf(store, body.chatId, identity);
    const messageIds = listField(body.messageIds, "messageIds", ARCHIVE_UPLOAD_MAX, (id) => uuidField(id, "messageIds[]"));
    store.archive.remove(identity, chat.id, messageIds);
    return noContent();
  });
}
