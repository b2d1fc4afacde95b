// "/v1/messages/inbox": the caller device's inbox and its acknowledgement.
import { integerField, integerQuery } from "../body-fields.ts";
import { acting, ownDevice } from "../chat-access.ts";
import { noContent, objectBody, ok, type Router } from "../http.ts";
import type { InboxItem } from "../inbox-queues.ts";
import type { Store } from "../store.ts";

export const INBOX_PAGE_MAX = 100;

const itemRecord = (item: InboxItem) => ({
  seq: item.seq,
  kind: item.kind,
  chatId: item.chatId,
  ...(item.messageId !== undefined ? { messageId: item.messageId } : {}),
  ...(item.payload !== undefined ? { payload: item.payload.toString("base64url") } : {}),
});

export function addInboxRoutes(router: Router, store: Store): void {
  router.add("GET", "/v1/messages/inbox", (request) => {
    const device = ownDevice(acting(request, store));
    const after = integerQuery(request.query, "after", 0, 0, Number.MAX_SAFE_INTEGER);
    const limit = integerQuery(request.query, "limit", INBOX_PAGE_MAX, 1, INBOX_PAGE_MAX);
    return ok({ items: store.inbox.page(device.id, after, limit).map(itemRecord) });
  });

  router.add("POST", "/v1/messages/inbox/ack", (request) => {
    const device = ownDevice(acting(request, store));
    store.inbox.acknowledge(device.id, integerField(objectBody(request).upTo, "upTo", 0));
    return noContent();
  });
}
