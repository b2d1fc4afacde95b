// The vault's contents and their short-key JSON: byte fields as standard padded Base64, null kept
// as null, absent fields read with their defaults. A present field of the wrong kind is damage,
// never replaced by a default.
import { base64 } from "../codec/base64";
import { DAMAGED_CONTENTS } from "./errors";

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

export interface ReadMarks {
  read?: number;
  peerRead?: number;
  peerDelivered?: number;
}

export interface ProfileKeys {
  name?: string;
  bio?: string;
  photo?: { id: string; key: string };
}

export interface SafetyRecord {
  seen: string;
  verified: boolean;
  changed: boolean;
}

export interface PendingArchiveEntry {
  chatId: string;
  messageId: string;
  blob: string;
}

/** One identity's records: the main identity's, and each anonymous persona's. */
export interface PersonaContents {
  /** Absent until the service has given this device an id. */
  deviceId?: string | null;
  deviceState: Uint8Array | null;
  lastResortUploaded: boolean;
  inboxSeq: number;
  marks: Record<string, ReadMarks>;
  profileKeys: Record<string, ProfileKeys>;
  profileShared: Record<string, string>;
  safety: Record<string, SafetyRecord>;
  drafts: Record<string, string>;
  pendingArchive: PendingArchiveEntry[];
}

export interface VaultContents extends PersonaContents {
  historyKey: Uint8Array | null;
  prefs: { [key: string]: Json };
  personas: Record<string, PersonaContents>;
}

export function emptyPersonaContents(): PersonaContents {
  return {
    deviceId: null,
    deviceState: null,
    lastResortUploaded: false,
    inboxSeq: 0,
    marks: {},
    profileKeys: {},
    profileShared: {},
    safety: {},
    drafts: {},
    pendingArchive: [],
  };
}

export function emptyContents(): VaultContents {
  return { ...emptyPersonaContents(), historyKey: null, prefs: {}, personas: {} };
}

type Stored = { [key: string]: unknown };

const bytesOut = (bytes: Uint8Array | null) => (bytes === null ? null : base64.encode(bytes));

function encodePersona(contents: PersonaContents): Stored {
  return {
    ...(contents.deviceId !== undefined && { d: contents.deviceId }),
    s: bytesOut(contents.deviceState),
    l: contents.lastResortUploaded,
    q: contents.inboxSeq,
    m: contents.marks,
    p: contents.profileKeys,
    ps: contents.profileShared,
    sf: contents.safety,
    dr: contents.drafts,
    pa: contents.pendingArchive,
  };
}

export function encodeContents(contents: VaultContents): Stored {
  const personas: Stored = {};
  for (const [id, persona] of Object.entries(contents.personas)) personas[id] = encodePersona(persona);
  return { ...encodePersona(contents), h: bytesOut(contents.historyKey), pf: contents.prefs, an: personas };
}

const isRecord = (value: unknown): value is Stored =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function damaged(): never {
  throw new Error(DAMAGED_CONTENTS);
}

/** The stored field when present and of its kind, the default when absent; anything else is damage. */
function field<T>(stored: Stored, key: string, fallback: T, fits: (value: unknown) => boolean): T {
  if (!(key in stored)) return fallback;
  return fits(stored[key]) ? (stored[key] as T) : damaged();
}

const isTextOrNull = (value: unknown) => value === null || typeof value === "string";
const isBoolean = (value: unknown) => typeof value === "boolean";
const isCount = (value: unknown) => typeof value === "number" && Number.isFinite(value);

function bytesIn(stored: Stored, key: string): Uint8Array | null {
  const text = field<string | null>(stored, key, null, isTextOrNull);
  return text === null ? null : base64.decode(text);
}

function decodePersona(stored: unknown): PersonaContents {
  if (!isRecord(stored)) damaged();
  return {
    ...("d" in stored && { deviceId: field<string | null>(stored, "d", null, isTextOrNull) }),
    deviceState: bytesIn(stored, "s"),
    lastResortUploaded: field(stored, "l", false, isBoolean),
    inboxSeq: field(stored, "q", 0, isCount),
    marks: field(stored, "m", {}, isRecord),
    profileKeys: field(stored, "p", {}, isRecord),
    profileShared: field(stored, "ps", {}, isRecord),
    safety: field(stored, "sf", {}, isRecord),
    drafts: field(stored, "dr", {}, isRecord),
    pendingArchive: field(stored, "pa", [], Array.isArray),
  };
}

export function decodeContents(stored: unknown): VaultContents {
  const main = decodePersona(stored);
  const record = stored as Stored;
  const personas: Record<string, PersonaContents> = {};
  for (const [id, persona] of Object.entries(field<Stored>(record, "an", {}, isRecord))) {
    personas[id] = decodePersona(persona);
  }
  return { ...main, historyKey: bytesIn(record, "h"), prefs: field(record, "pf", {}, isRecord), personas };
}
