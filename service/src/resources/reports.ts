// "/v1/reports": reporting a user, or an emoji pack of theirs; a report may also block the user.
import { optionalBoolean, oneOfField, textField } from "../body-fields.ts";
import { acting } from "../chat-access.ts";
import { noContent, objectBody, type Router } from "../http.ts";
import { REPORT_REASONS } from "../report-log.ts";
import type { Store } from "../store.ts";
import { blockableUser } from "./blocks.ts";

const MAX_MESSAGE_CHARS = 500;
const MAX_PACK_ID_CHARS = 64;

export function addReportRoutes(router: Router, store: Store): void {
  router.add("POST", "/v1/reports", (request) => {
    const { identity } = acting(request, store);
    const body = objectBody(request);
    const userId = blockableUser(store, identity, body.userId);
    const reason = oneOfField(body.reason, "reason", REPORT_REASONS);
    const block = optionalBoolean(body.block, "block") ?? false;
    const message = body.message === undefined ? undefined : textField(body.message, "message", MAX_MESSAGE_CHARS);
    const packId = body.packId === undefined ? undefined : textField(body.packId, "packId", MAX_PACK_ID_CHARS);
    store.reports.add({
      reporterId: identity,
      userId,
      reason,
      block,
      ...(message ? { message } : {}),
      ...(packId ? { packId } : {}),
      createdAt: store.now(),
    });
    if (block) store.blocks.block(identity, userId);
    return noContent();
  });
}
