// Delivered and read receipts, the read sync to the user's other devices, and the read marks.
import type { ReceiptContent } from "../message";
import { privacySummary } from "../session/privacy-summary";
import type { ReadMarks } from "../vault";
import type { Chat } from "./chat";
import { chatWithUsers } from "./chat-fetch";
import { savedMessagesChatId } from "./chats";
import { newDeleteToken } from "./delete-token";
import { allIdentities, identityOf, mainIdentity, type Identity } from "./identities";
import { isConnected } from "./relationships";
import { sendInChat } from "./send-content";

/** Chat id → the newest `at` of messages received and not yet receipted, and their sender. */
const deliveredQueue = new Map<string, { upTo: number; from: string; identity: Identity }>();

/** Sends a receipt record; receipts are always quiet and never archived. */
export async function sendReceipt(chat: Chat, fields: Pick<ReceiptContent, "upTo" | "kind" | "chat" | "profiles">): Promise<void> {
  const { hash } = await newDeleteToken();
  const content: ReceiptContent = { v: 1, id: crypto.randomUUID(), t: "receipt", at: Date.now(), ...fields };
  await sendInChat(chat, { content, tokenHash: hash, quiet: true });
}

export function queueDelivered(chatId: string, from: string, at: number, identity: Identity): void {
  const held = deliveredQueue.get(chatId);
  deliveredQueue.set(chatId, { upTo: Math.max(held?.upTo ?? 0, at), from, identity });
}

/** Sends every queued delivered receipt (not waited for, failures ignored) and empties the queue. */
export function flushDelivered(): void {
  for (const [chatId, { upTo, from, identity }] of deliveredQueue) {
    sendDelivered(chatId, from, upTo, identity).catch(() => undefined);
  }
  deliveredQueue.clear();
}

export function forgetDeliveredQueue(): void {
  deliveredQueue.clear();
}

export async function sendDelivered(chatId: string, sender: string, upTo: number, identity: Identity): Promise<void> {
  if (!(await isConnected(sender, identity))) return;
  await sendReceipt(await chatWithUsers(chatId, identity), { kind: "delivered", upTo });
}

/** Chat id → marks, of every identity; a persona's entry replaces the main identity's. */
export async function readMarks(): Promise<Record<string, ReadMarks>> {
  const merged: Record<string, ReadMarks> = {};
  for (const identity of allIdentities()) Object.assign(merged, (await identity.vault.read()).marks);
  return merged;
}

/** Marks the chat read up to the time; tells the user's other devices, and the peer when asked and allowed. */
export async function markRead(chat: Chat, upTo: number, sendReadReceipt: boolean): Promise<void> {
  if (upTo <= ((await readMarks())[chat.id]?.read ?? 0)) return;
  const identity = identityOf(chat.as);
  await identity.vault.update((contents) => {
    const marks = { ...contents.marks[chat.id] };
    marks.read = Math.max(marks.read ?? 0, upTo);
    contents.marks = { ...contents.marks, [chat.id]: marks };
    return { contents, result: undefined };
  });
  const saved = savedMessagesChatId();
  if (chat.as === null && saved !== null && saved !== chat.id) {
    chatWithUsers(saved, mainIdentity())
      .then((own) => sendReceipt(own, { kind: "read", upTo, chat: chat.id }))
      .catch(() => undefined);
  }
  if (sendReadReceipt && privacySummary().readReceipts && chat.kind === "direct") {
    await sendReceipt(chat, { kind: "read", upTo }).catch(() => undefined);
  }
}

/** The time before which messages count as read: set to now on first use. */
export function unreadBaseline(): Promise<number> {
  return mainIdentity().vault.update((contents) => {
    const since = contents.prefs.since;
    if (typeof since === "number" && Number.isFinite(since)) return { contents, result: since };
    const now = Date.now();
    contents.prefs = { ...contents.prefs, since: now };
    return { contents, result: now };
  });
}
