// "/v1/chats/...": the caller identity's chats, opening direct chats and Saved Messages, preferences,
// settings, and founding a lost group anew.
import { booleanField, integerField } from "../body-fields.ts";
import { acting, chatOf, listedDevices, notFound, ownDevice, type Acting } from "../chat-access.ts";
import type { Chat, ChatPrefs } from "../chat-registry.ts";
import type { Clock } from "../clock.ts";
import { badRequest, noContent, objectBody, ok, ServiceError, type Router } from "../http.ts";
import { DEFAULT_PRIVACY, type Store } from "../store.ts";
import { accountIdOf, userSummary } from "../user-summaries.ts";

const MAX_AUTO_DELETE_SECONDS = 365 * 24 * 60 * 60;

const groupExists = () =>
  new ServiceError(409, "group_exists", "This chat's group still has devices; join it instead.");
const personaBound = () =>
  new ServiceError(403, "not_allowed", "An anonymous profile talks only to the person it was made for.");

/** The chat as the identity sees it. */
export function chatRecord(store: Store, chat: Chat, identity: string) {
  const prefs = store.chats.prefsOf(chat, identity);
  return {
    id: chat.id,
    kind: chat.kind,
    epoch: chat.epoch,
    autoDeleteSeconds: chat.autoDeleteSeconds,
    pinned: prefs.pinned,
    archived: prefs.archived,
    mutedUntil: prefs.mutedUntil,
    markedUnread: prefs.markedUnread,
    members: chat.members.flatMap((member) => userSummary(store, member) ?? []),
    devices: listedDevices(store, chat).map((device) => ({ deviceId: device.id, userId: device.identity })),
    joinInfo: chat.groupInfo?.epoch === chat.epoch,
  };
}

function parsePrefs(body: Record<string, unknown>): Partial<ChatPrefs> {
  const prefs: Partial<ChatPrefs> = {};
  for (const key of ["pinned", "archived", "markedUnread", "hidden"] as const) {
    if (body[key] !== undefined) prefs[key] = booleanField(body[key], key);
  }
  const mutedUntil = body.mutedUntil;
  if (mutedUntil === null) prefs.mutedUntil = null;
  else if (mutedUntil !== undefined) {
    if (typeof mutedUntil !== "string" || Number.isNaN(Date.parse(mutedUntil))) {
      throw badRequest("mutedUntil must be an ISO date-time or null.");
    }
    prefs.mutedUntil = mutedUntil;
  }
  return prefs;
}

export function addChatRoutes(router: Router, store: Store, clock: Clock): void {
  /** A new chat's auto-delete: the default of the account behind the identity. */
  const defaultAutoDelete = (identity: string) => {
    const accountId = accountIdOf(store, identity) ?? "";
    return (store.privacy.get(accountId) ?? DEFAULT_PRIVACY).defaultAutoDeleteSeconds ?? 0;
  };

  const open = (who: Acting, chat: Chat) => {
    store.chats.prefsOf(chat, who.identity).hidden = false;
    return ok(chatRecord(store, chat, who.identity));
  };

  const create = (who: Acting, kind: Chat["kind"], members: string[]) =>
    store.chats.create(kind, members, who.device ? [who.device.id] : [], defaultAutoDelete(who.identity), clock.now());

  router.add("GET", "/v1/chats", (request) => {
    const { identity } = acting(request, store);
    const chats = store.chats.chatsOf(identity).filter((chat) => !store.chats.prefsOf(chat, identity).hidden);
    return ok({ chats: chats.map((chat) => chatRecord(store, chat, identity)) });
  });

  router.add("GET", "/v1/chats/{chatId}", (request) => {
    const { identity } = acting(request, store);
    return ok(chatRecord(store, chatOf(store, request.params.chatId, identity), identity));
  });

  router.add("POST", "/v1/chats/direct", (request) => {
    const who = acting(request, store);
    const peerId = objectBody(request).userId;
    if (typeof peerId !== "string" || peerId === "") throw badRequest("userId must be a user id.");
    if (accountIdOf(store, peerId) === who.caller.account.id) throw badRequest("userId is your own; use Saved Messages.");
    if (!userSummary(store, peerId)) throw notFound();
    if (who.caller.persona && who.caller.persona.targetId !== peerId) throw personaBound();
    const held = store.chats.find(who.identity, "direct", peerId);
    if (held) return open(who, held);
    const chat = create(who, "direct", [who.identity, peerId]);
    if (store.contacts.relationship(who.identity, peerId) !== "connected") store.contacts.request(who.identity, peerId);
    return open(who, chat);
  });

  router.add("POST", "/v1/chats/self", (request) => {
    const who = acting(request, store);
    return open(who, store.chats.find(who.identity, "self") ?? create(who, "self", [who.identity]));
  });

  router.add("PUT", "/v1/chats/{chatId}/prefs", (request) => {
    const { identity } = acting(request, store);
    const chat = chatOf(store, request.params.chatId, identity);
    Object.assign(store.chats.prefsOf(chat, identity), parsePrefs(objectBody(request)));
    return noContent();
  });

  router.add("PUT", "/v1/chats/{chatId}/settings", (request) => {
    const { identity } = acting(request, store);
    const chat = chatOf(store, request.params.chatId, identity);
    const body = objectBody(request);
    chat.autoDeleteSeconds = integerField(body.autoDeleteSeconds, "autoDeleteSeconds", 0, MAX_AUTO_DELETE_SECONDS);
    return noContent();
  });

  router.add("POST", "/v1/chats/{chatId}/refound", (request) => {
    const who = acting(request, store);
    const chat = chatOf(store, request.params.chatId, who.identity);
    const device = ownDevice(who);
    if (listedDevices(store, chat).length > 0) throw groupExists();
    chat.epoch = 0;
    chat.devices = [device.id];
    delete chat.groupInfo;
    return ok(chatRecord(store, chat, who.identity));
  });
}
