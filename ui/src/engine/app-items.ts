// The message items of the inbox: "app" (a text, a change, a receipt or profile keys), "revoke" and
// "clear"; what each does to the record inside its device operation, and what follows once written.
import { base64url } from "../codec/base64";
import { DeviceOperationAborted, type CoreDevice } from "../core";
import { parseContent, type MessageContent, type MessageEntry, type ProfileKeys } from "../message";
import { privacySummary } from "../session/privacy-summary";
import type { VaultContents } from "../vault";
import { dropPendingArchive, queueArchive } from "./archive-queue";
import { recordAttachmentOwners } from "./attachment-owners";
import { isGroupOf } from "./chat";
import { chatWithUsers } from "./chat-fetch";
import { isChatUser } from "./chat-memory";
import { FOREIGN_SENDER, NOT_FOR_THIS_CHAT } from "./errors";
import type { Identity } from "./identities";
import { fetchDevicesOf, holdsKey } from "./registered-keys";

/** How far ahead of the local clock a sender's time may be before the local time replaces it. */
export const CLOCK_SKEW_LIMIT = 300_000;

export type MessageItemResult =
  | { kind: "message"; entry: MessageEntry }
  | { kind: "revoked"; chatId: string; messageId: string }
  | { kind: "cleared"; chatId: string }
  | { kind: "read" | "delivered" | "myread"; chatId: string; upTo: number }
  | { kind: "profile"; userId: string; keys: ProfileKeys }
  | { kind: "myprofiles"; profiles: Record<string, ProfileKeys> }
  | { kind: "nothing" };

const NOTHING: MessageItemResult = { kind: "nothing" };
const utf8 = new TextDecoder();

/** A time from a peer, no later than the local clock allows. */
export const notAhead = (at: number, now: number = Date.now()) => (at > now + CLOCK_SKEW_LIMIT ? now : at);

/** A receipt's `upTo`, cut to the local clock plus the skew limit. */
export const receiptUpTo = (upTo: number, now: number = Date.now()) => Math.min(upTo, now + CLOCK_SKEW_LIMIT);

/** The sender's key is one of its registered keys; a failed refresh of them leaves the item unprocessed. */
async function isSendersKey(userId: string, key: Uint8Array, identity: Identity): Promise<boolean> {
  if (key.length === 0) return false;
  if (holdsKey(userId, key)) return true;
  try {
    await fetchDevicesOf(identity, userId);
  } catch {
    throw new DeviceOperationAborted("sender keys could not be refreshed");
  }
  return holdsKey(userId, key);
}

/** The entry of a received text, change or unknown record; null for receipts and profile keys. */
export function entryOfContent(content: MessageContent, chatId: string, from: string, now: number = Date.now()): MessageEntry | null {
  const head = { messageId: content.id, chatId, from, at: notAhead(content.at, now), text: "" };
  switch (content.t) {
    case "unknown":
      return { ...head, unsupported: true };
    case "op":
      return { ...head, op: content.op, ...(content.exp !== undefined && { exp: content.exp }) };
    case "text": {
      const { v: _v, id: _id, t: _t, at: _at, ...fields } = content;
      return { ...head, ...fields };
    }
    default:
      return null;
  }
}

/** What a receipt or profile record means to this identity. */
export function contentResult(
  content: MessageContent,
  chatId: string,
  sender: string,
  identity: Pick<Identity, "userId" | "personaId">,
  readReceipts: boolean = privacySummary().readReceipts,
): MessageItemResult {
  const own = sender === identity.userId;
  if (content.t === "profile") return own ? NOTHING : { kind: "profile", userId: sender, keys: content.keys };
  if (content.t !== "receipt") return NOTHING;
  const upTo = receiptUpTo(content.upTo);
  if (own) {
    if (identity.personaId !== null) return NOTHING;
    if (content.profiles) return { kind: "myprofiles", profiles: content.profiles };
    if (content.chat !== undefined && content.kind !== "delivered") return { kind: "myread", chatId: content.chat, upTo };
    return NOTHING;
  }
  if (content.kind === "delivered") return { kind: "delivered", chatId, upTo };
  return readReceipts ? { kind: "read", chatId, upTo } : NOTHING;
}

async function processApp(
  device: CoreDevice,
  contents: VaultContents,
  item: { chatId: string; messageId?: string; payload?: string },
  identity: Identity,
): Promise<MessageItemResult> {
  // Fetched before the message is consumed, so a failing fetch leaves it readable.
  const chat = await chatWithUsers(item.chatId, identity);
  const processed = device.process(base64url.decode(item.payload ?? ""));
  if (processed.kind !== "application" || !isGroupOf(processed.groupId, item.chatId)) throw new Error(NOT_FOR_THIS_CHAT);
  const sender = utf8.decode(processed.sender);
  if (!isChatUser(chat, sender) || !(await isSendersKey(sender, processed.senderKey, identity))) {
    throw new Error(FOREIGN_SENDER);
  }
  const content = parseContent(processed.plaintext, item.messageId ?? "");
  const entry = entryOfContent(content, item.chatId, sender);
  if (!entry) return contentResult(content, item.chatId, sender, identity);
  if (sender !== identity.userId) await queueArchive(contents, [entry]);
  recordAttachmentOwners([entry], identity.personaId);
  return { kind: "message", entry };
}

export function processMessageItem(
  device: CoreDevice,
  contents: VaultContents,
  item: { kind: string; chatId: string; messageId?: string; payload?: string },
  identity: Identity,
): Promise<MessageItemResult> | MessageItemResult {
  switch (item.kind) {
    case "app":
      return processApp(device, contents, item, identity);
    case "revoke":
      dropPendingArchive(contents, item.chatId, item.messageId ?? "");
      return { kind: "revoked", chatId: item.chatId, messageId: item.messageId ?? "" };
    case "clear": {
      dropPendingArchive(contents, item.chatId);
      const { [item.chatId]: _draft, ...drafts } = contents.drafts;
      contents.drafts = drafts;
      return { kind: "cleared", chatId: item.chatId };
    }
    default:
      return NOTHING;
  }
}

/** The result's changes of the record, written with the item. */
export function applyToRecord(contents: VaultContents, result: MessageItemResult, ownUserId: string): void {
  switch (result.kind) {
    case "profile":
      contents.profileKeys = { ...contents.profileKeys, [result.userId]: result.keys };
      return;
    case "myprofiles": {
      const known = { ...contents.profileKeys };
      for (const [userId, keys] of Object.entries(result.profiles)) {
        if (userId !== ownUserId && !(userId in known)) known[userId] = keys;
      }
      contents.profileKeys = known;
      return;
    }
    case "myread":
    case "read":
    case "delivered": {
      const field = result.kind === "myread" ? "read" : result.kind === "read" ? "peerRead" : "peerDelivered";
      const marks = { ...contents.marks[result.chatId] };
      marks[field] = Math.max(marks[field] ?? 0, result.upTo);
      contents.marks = { ...contents.marks, [result.chatId]: marks };
      return;
    }
    default:
  }
}
