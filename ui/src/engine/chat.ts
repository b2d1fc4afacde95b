// `Chat`: the engine's form of a service chat record, seen by one identity.
import { chatIdOf } from "../message";

export interface ChatPeer {
  id: string;
  username: string;
  badges: Record<string, unknown>;
}

export interface ChatDevice {
  deviceId: string;
  userId: string;
}

export interface Chat {
  id: string;
  /** The persona the chat belongs to, or null for the main identity. */
  as: string | null;
  /** The identity's user id. */
  me: string;
  /** "direct" or "self"; "group" is recognised where it matters. */
  kind: string;
  epoch: number;
  autoDeleteSeconds: number;
  pinned: boolean;
  archived: boolean;
  markedUnread: boolean;
  mutedUntil: string | null;
  peer: ChatPeer | null;
  devices: ChatDevice[];
  joinInfo: boolean;
}

type Fields = { [key: string]: unknown };

const isFields = (value: unknown): value is Fields => typeof value === "object" && value !== null && !Array.isArray(value);
const text = (value: unknown) => (typeof value === "string" ? value : "");
const count = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);
const flag = (value: unknown) => value === true;
const list = (value: unknown): Fields[] => (Array.isArray(value) ? value.filter(isFields) : []);

function peerOf(record: Fields, kind: string, me: string): ChatPeer | null {
  if (kind === "self") return null;
  const member = list(record.members).find((candidate) => text(candidate.id) !== me);
  if (!member) return null;
  return { id: text(member.id), username: text(member.username), badges: isFields(member.badges) ? member.badges : {} };
}

/** The chat as the identity (`as`, `me`) sees the service's record; missing fields take their defaults. */
export function chatFromRecord(record: unknown, as: string | null, me: string): Chat {
  const fields = isFields(record) ? record : {};
  const kind = typeof fields.kind === "string" && fields.kind !== "" ? fields.kind : "direct";
  return {
    id: text(fields.id),
    as,
    me,
    kind,
    epoch: count(fields.epoch),
    autoDeleteSeconds: count(fields.autoDeleteSeconds),
    pinned: flag(fields.pinned),
    archived: flag(fields.archived),
    markedUnread: flag(fields.markedUnread),
    mutedUntil: typeof fields.mutedUntil === "string" ? fields.mutedUntil : null,
    peer: peerOf(fields, kind, me),
    devices: list(fields.devices).map((device) => ({ deviceId: text(device.deviceId), userId: text(device.userId) })),
    joinInfo: flag(fields.joinInfo),
  };
}

/** Whether the chat lists the device in its group. */
export const listsDevice = (chat: Chat, deviceId: string) => chat.devices.some((device) => device.deviceId === deviceId);

/** Whether the MLS group id is that of the chat (a malformed id is not). */
export function isGroupOf(groupId: Uint8Array, chatId: string): boolean {
  try {
    return chatIdOf(groupId) === chatId;
  } catch {
    return false;
  }
}

/** True while `mutedUntil` is set and later than `now`. */
export function isMuted(chat: Pick<Chat, "mutedUntil">, now: Date = new Date()): boolean {
  if (chat.mutedUntil === null) return false;
  const until = Date.parse(chat.mutedUntil);
  return Number.isFinite(until) && until > now.getTime();
}

/** The key of a message request: the user id for the main identity, "<persona id>:<user id>" for a persona. */
export function messageRequestKey(personaId: string | null, userId: string): string {
  return personaId === null ? userId : `${personaId}:${userId}`;
}
