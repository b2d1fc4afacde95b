// "/v1/messages/send", "/revoke", "/clear": application messages of a chat, deleting one for everyone, and
// clearing a chat's history.
import { createHash } from "node:crypto";
import { bytesField, listField, optionalBoolean, uuidField } from "../body-fields.ts";
import { acting, badPayload, chatOf, deliver, epochConflict, listedDevice, notFound } from "../chat-access.ts";
import type { Chat } from "../chat-registry.ts";
import type { Clock } from "../clock.ts";
import { badRequest, noContent, objectBody, ok, ServiceError, type Router } from "../http.ts";
import { groupIdOf, readMlsHeader } from "../mls-framing.ts";
import type { Store } from "../store.ts";
import { blockedByUser } from "../user-summaries.ts";

const TOKEN_BYTES = 32;
const MAX_FILES = 10;

const duplicateMessage = () =>
  new ServiceError(409, "duplicate_message", "A different message with this id was already sent.");
const badDeleteToken = () => new ServiceError(403, "bad_delete_token", "This message can't be deleted for everyone.");

const tokenHashOf = (token: Buffer) => createHash("sha256").update(token).digest("base64url");

function exactBytes(value: unknown, name: string, length: number): Buffer {
  const bytes = bytesField(value, name);
  if (bytes.length !== length) throw badRequest(`${name} must be ${length} bytes.`);
  return bytes;
}

export function addMessageRoutes(router: Router, store: Store, clock: Clock): void {
  /** A message brings the chat back for members who had hidden it, unless they declined the sender. */
  const reveal = (chat: Chat, senderId: string) => {
    chat.activeAt = clock.now();
    for (const member of chat.members) {
      if (member !== senderId && store.contacts.hasDeclined(member, senderId)) continue;
      store.chats.prefsOf(chat, member).hidden = false;
    }
  };

  router.add("POST", "/v1/messages/send", (request) => {
    const who = acting(request, store);
    const body = objectBody(request);
    const messageId = uuidField(body.messageId, "messageId");
    const payload = bytesField(body.payload, "payload");
    const deleteTokenHash = exactBytes(body.deleteTokenHash, "deleteTokenHash", TOKEN_BYTES).toString("base64url");
    const fileIds = body.fileIds === undefined ? [] : listField(body.fileIds, "fileIds", MAX_FILES, (id) => uuidField(id, "fileIds[]"));
    const quiet = optionalBoolean(body.quiet, "quiet") ?? false;
    const chat = chatOf(store, body.chatId, who.identity);
    if (chat.members.some((member) => member !== who.identity && store.blocks.isBlocked(member, who.identity))) throw blockedByUser();
    const device = listedDevice(store, chat, who);

    const held = store.messages.get(chat.id, messageId);
    if (held) {
      if (held.deviceId !== device.id || held.deleteTokenHash !== deleteTokenHash) throw duplicateMessage();
      return ok({ messageId });
    }
    const header = readMlsHeader(payload);
    const fits =
      header?.wireFormat === "private_message" &&
      header.contentType === "application" &&
      header.groupId.equals(groupIdOf(chat.id));
    if (!fits) throw badPayload("an application message");
    if (header.epoch !== chat.epoch) throw epochConflict();

    store.messages.add({
      chatId: chat.id,
      messageId,
      senderId: who.identity,
      deviceId: device.id,
      deleteTokenHash,
      payload,
      fileIds,
      quiet,
      at: clock.now(),
      revoked: false,
    });
    reveal(chat, who.identity);
    deliver(store, chat, device.id, { kind: "app", chatId: chat.id, messageId, payload });
    return ok({ messageId });
  });

  router.add("POST", "/v1/messages/revoke", (request) => {
    const who = acting(request, store);
    const body = objectBody(request);
    const messageId = uuidField(body.messageId, "messageId");
    const token = exactBytes(body.deleteToken, "deleteToken", TOKEN_BYTES);
    const chat = chatOf(store, body.chatId, who.identity);
    const message = store.messages.get(chat.id, messageId);
    if (!message) throw notFound();
    if (tokenHashOf(token) !== message.deleteTokenHash) throw badDeleteToken();
    if (message.revoked) return noContent();
    store.messages.revoke(message);
    store.archive.removeEverywhere(chat.id, messageId);
    store.inbox.dropMessage(chat.id, messageId);
    deliver(store, chat, who.device?.id, { kind: "revoke", chatId: chat.id, messageId });
    return noContent();
  });

  router.add("POST", "/v1/messages/clear", (request) => {
    const who = acting(request, store);
    const body = objectBody(request);
    const forEveryone = optionalBoolean(body.forEveryone, "forEveryone") ?? false;
    const removeChat = optionalBoolean(body.removeChat, "removeChat") ?? false;
    const chat = chatOf(store, body.chatId, who.identity);
    if (forEveryone && chat.kind !== "direct") throw badRequest("forEveryone is for direct chats only.");
    const cleared = forEveryone ? chat.members : [who.identity];
    for (const identity of cleared) store.archive.clearChat(identity, chat.id);
    deliver(store, chat, who.device?.id, { kind: "clear", chatId: chat.id }, (device) => cleared.includes(device.identity));
    if (removeChat) store.chats.prefsOf(chat, who.identity).hidden = true;
    return noContent();
  });
}
