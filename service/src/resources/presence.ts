// "/v1/presence/query": whether users are online or when they were last seen, as their privacy allows.
import { listField } from "../body-fields.ts";
import { acting } from "../chat-access.ts";
import type { Clock } from "../clock.ts";
import { badRequest, objectBody, ok, type Router } from "../http.ts";
import type { PresenceStatus } from "../presence-board.ts";
import { DEFAULT_PRIVACY, type Store } from "../store.ts";

export const PRESENCE_MAX_IDS = 100;

export function addPresenceRoutes(router: Router, store: Store, clock: Clock): void {
  /** The status the identity may see: a persona's is hidden, and so is anyone's their last-seen setting keeps back. */
  const statusFor = (identity: string, userId: string): PresenceStatus | undefined => {
    if (store.personas.get(userId)) return "hidden";
    if (!store.accounts.has(userId)) return undefined;
    const audience = (store.privacy.get(userId) ?? DEFAULT_PRIVACY).lastSeen ?? "connections";
    const allowed =
      userId === identity ||
      audience === "everyone" ||
      (audience === "connections" && store.contacts.relationship(identity, userId) === "connected");
    return allowed ? store.presence.statusOf(userId, clock.now()) : "hidden";
  };

  router.add("POST", "/v1/presence/query", (request) => {
    const { identity } = acting(request, store);
    const userIds = listField(objectBody(request).userIds, "userIds", PRESENCE_MAX_IDS, (id) => {
      if (typeof id !== "string") throw badRequest("userIds must list user ids.");
      return id;
    });
    const statuses: Record<string, PresenceStatus> = {};
    for (const userId of userIds) {
      const status = statusFor(identity, userId);
      if (status) statuses[userId] = status;
    }
    return ok({ statuses });
  });
}
