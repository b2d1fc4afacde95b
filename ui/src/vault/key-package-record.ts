// The devices' key packages with their private keys, kept apart from the rest of the contents in a
// record of their own: they change only when packages are made or consumed, while the device state
// around them changes with every message. The record's JSON: {"t": the tag the `data` record
// written with it names, "m": the main identity's part, "an": persona id → its part}, each part
// standard padded Base64 (see `splitSavedState`).
import { joinSavedState, splitSavedState } from "@velmor/core-binding";
import { base64 } from "../codec/base64";
import type { PersonaContents, VaultContents } from "./contents";
import { DAMAGED_CONTENTS } from "./errors";
import { sameBytes } from "./sealed-bytes";

export interface KeyPackageRecord {
  main?: Uint8Array;
  personas: Record<string, Uint8Array>;
}

export const noKeyPackages = (): KeyPackageRecord => ({ personas: {} });

/** The state without its key packages, and those; a state that does not split is kept whole. */
function apart(state: Uint8Array | null): { state: Uint8Array | null; keyPackages?: Uint8Array } {
  if (!state) return { state };
  try {
    const { rest, keyPackages } = splitSavedState(state);
    return { state: rest, keyPackages };
  } catch {
    return { state };
  }
}

/** The contents with every device state cut to its groups and key pair, and the key packages cut off. */
export function withoutKeyPackages(contents: VaultContents): { contents: VaultContents; keyPackages: KeyPackageRecord } {
  const main = apart(contents.deviceState);
  const record: KeyPackageRecord = { ...(main.keyPackages && { main: main.keyPackages }), personas: {} };
  const personas: Record<string, PersonaContents> = {};
  for (const [id, persona] of Object.entries(contents.personas)) {
    const cut = apart(persona.deviceState);
    if (cut.keyPackages) record.personas[id] = cut.keyPackages;
    personas[id] = { ...persona, deviceState: cut.state };
  }
  return { contents: { ...contents, deviceState: main.state, personas }, keyPackages: record };
}

function joined(state: Uint8Array | null, keyPackages: Uint8Array | undefined): Uint8Array | null {
  if (!state || !keyPackages) return state;
  try {
    return joinSavedState({ rest: state, keyPackages });
  } catch {
    throw new Error(DAMAGED_CONTENTS);
  }
}

/** The contents with each device state whole again; a state stored whole (the earlier layout) stays as it is. */
export function withKeyPackages(contents: VaultContents, record: KeyPackageRecord): VaultContents {
  contents.deviceState = joined(contents.deviceState, record.main);
  for (const [id, persona] of Object.entries(contents.personas)) {
    persona.deviceState = joined(persona.deviceState, record.personas[id]);
  }
  return contents;
}

const samePart = (a: Uint8Array | undefined, b: Uint8Array | undefined) => (a && b ? sameBytes(a, b) : a === b);

export function sameKeyPackages(a: KeyPackageRecord, b: KeyPackageRecord): boolean {
  const ids = Object.keys(a.personas);
  if (!samePart(a.main, b.main) || ids.length !== Object.keys(b.personas).length) return false;
  return ids.every((id) => samePart(a.personas[id], b.personas[id]));
}

export function encodeKeyPackages(record: KeyPackageRecord, tag: string): string {
  const personas: Record<string, string> = {};
  for (const [id, part] of Object.entries(record.personas)) personas[id] = base64.encode(part);
  return JSON.stringify({ t: tag, ...(record.main && { m: base64.encode(record.main) }), an: personas });
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function part(value: unknown): Uint8Array {
  try {
    if (typeof value === "string") return base64.decode(value);
  } catch {
    // not Base64: damage, as any other kind
  }
  throw new Error(DAMAGED_CONTENTS);
}

/** The record and its tag. */
export function decodeKeyPackages(json: string): { record: KeyPackageRecord; tag: string } {
  let stored: unknown;
  try {
    stored = JSON.parse(json);
  } catch {
    throw new Error(DAMAGED_CONTENTS);
  }
  if (!isRecord(stored) || typeof stored.t !== "string" || !isRecord(stored.an ?? {})) throw new Error(DAMAGED_CONTENTS);
  const personas: Record<string, Uint8Array> = {};
  for (const [id, value] of Object.entries((stored.an ?? {}) as Record<string, unknown>)) personas[id] = part(value);
  return { record: { ...("m" in stored && { main: part(stored.m) }), personas }, tag: stored.t };
}
