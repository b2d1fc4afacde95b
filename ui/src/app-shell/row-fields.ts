// A chat row's preview, time, delivery status and marks, from the shell's state.
import { isMuted, messageRequestKey, type Chat } from "../engine/chat";
import type { MessageRequest } from "../engine/message-requests";
import { formatListTime, listTimeChangesAt } from "../dates";
import { translate } from "../i18n";
import type { DeliveryStatus } from "../kit";
import type { MessageEntry } from "../message";
import { plainText } from "../text/plain-text";
import type { ReadMarks } from "../vault/contents";
import { latestMessage } from "./list-order";
import { filesLabel } from "./notice-decision";

export const TYPING_SHOWN_MS = 5000;

export interface RowState {
  recent: Readonly<Record<string, readonly MessageEntry[]>>;
  marks: Readonly<Record<string, ReadMarks>>;
  requests: ReadonlyMap<string, MessageRequest>;
  typing: Readonly<Record<string, number>>;
  online: (userId: string) => boolean;
  isOwn: (userId: string) => boolean;
  now: number;
}

export interface RowFields {
  preview: string;
  live: boolean;
  time: string;
  status?: DeliveryStatus;
  online: boolean;
  timer: boolean;
  muted: boolean;
}

/** The peer's contact request as this chat's identity holds it. */
export function peerRequest(chat: Chat, requests: ReadonlyMap<string, MessageRequest>): MessageRequest | undefined {
  return chat.peer ? requests.get(messageRequestKey(chat.as, chat.peer.id)) : undefined;
}

function deliveryStatus(chat: Chat, latest: MessageEntry, marks: ReadMarks | undefined, isOwn: (id: string) => boolean) {
  if (chat.kind !== "direct" || !isOwn(latest.from)) return undefined;
  if (latest.at <= (marks?.peerRead ?? -1)) return "read";
  if (latest.at <= (marks?.peerDelivered ?? -1)) return "delivered";
  return "sent";
}

export function rowFields(chat: Chat, state: RowState): RowFields {
  const latest = latestMessage(state.recent[chat.id]);
  const incoming = peerRequest(chat, state.requests)?.direction === "incoming";
  const typing = state.now - (state.typing[chat.id] ?? 0) < TYPING_SHOWN_MS;
  const preview = incoming
    ? translate("Message request")
    : typing
      ? translate("typing…")
      : (latest && (plainText(latest.text) || filesLabel(latest))) ||
        (chat.kind === "self" ? translate("Notes, links and files for yourself") : "");
  return {
    preview,
    live: typing && !incoming,
    time: latest ? formatListTime(latest.at, state.now) : "",
    status: latest ? deliveryStatus(chat, latest, state.marks[chat.id], state.isOwn) : undefined,
    online: chat.peer !== null && state.online(chat.peer.id),
    timer: chat.autoDeleteSeconds > 0,
    muted: isMuted(chat, new Date(state.now)),
  };
}

/** Until when (from `state.now` on) the row's fields stay as `rowFields` gave them: the end of the typing
 * signal, of the mute, or of the time label, whichever comes first. */
export function rowFieldsUntil(chat: Chat, state: RowState): number {
  let until = Number.POSITIVE_INFINITY;
  const typingEnds = (state.typing[chat.id] ?? 0) + TYPING_SHOWN_MS;
  if (typingEnds > state.now) until = typingEnds;
  const muteEnds = chat.mutedUntil === null ? Number.NaN : Date.parse(chat.mutedUntil);
  if (muteEnds > state.now) until = Math.min(until, muteEnds);
  const latest = latestMessage(state.recent[chat.id]);
  if (latest) until = Math.min(until, listTimeChangesAt(latest.at, state.now));
  return until;
}
