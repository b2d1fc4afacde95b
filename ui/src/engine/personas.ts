// Anonymous personas: listing and creating them, and starting each one's device once per page.
import { PERSONA_KEY_PACKAGE_BATCH, PERSONA_KEY_PACKAGE_LOW, setUpDevice } from "../core";
import { apiClient } from "../api/client";
import type { Chat } from "./chat";
import { openDirectChat } from "./chats";
import { engineHooks } from "./hooks";
import { addPersona, isPersonaStarted, mainIdentity, personaVault } from "./identities";
import { call } from "./requests";

export interface Persona {
  id: string;
  /** The alias shown for it. */
  name: string;
  /** The one user the persona talks to. */
  targetId: string;
  targetUsername: string;
}

const names = new Map<string, string>();
/** Set-ups in flight, so that a persona is never set up twice. */
const starting = new Map<string, Promise<void>>();

const text = (value: unknown) => (typeof value === "string" ? value : "");

function personaOf(record: { id?: unknown; name?: unknown; targetId?: unknown; targetUsername?: unknown }): Persona {
  return { id: text(record.id), name: text(record.name), targetId: text(record.targetId), targetUsername: text(record.targetUsername) };
}

export async function listPersonas(): Promise<Persona[]> {
  const { profiles } = await call(mainIdentity(), (api) => api.GET("/v1/anonymous"));
  return (Array.isArray(profiles) ? profiles : []).map(personaOf);
}

/** Sets the persona's device up and registers it; false when it was started already. */
export async function startPersona(persona: Persona): Promise<boolean> {
  names.set(persona.id, persona.name);
  if (isPersonaStarted(persona.id)) return false;
  const running = starting.get(persona.id);
  if (running) {
    await running;
    return false;
  }
  const setUp = (async () => {
    const { deviceId } = await setUpDevice(
      personaVault(persona.id),
      persona.id,
      apiClient(persona.id),
      PERSONA_KEY_PACKAGE_BATCH,
      PERSONA_KEY_PACKAGE_LOW,
    );
    addPersona(persona.id, deviceId);
  })().finally(() => starting.delete(persona.id));
  starting.set(persona.id, setUp);
  await setUp;
  return true;
}

/** Starts every persona in order, a failing one skipped; reopens the realtime connection for new devices. */
export async function startPersonas(personas: readonly Persona[]): Promise<void> {
  let started = false;
  for (const persona of personas) {
    if (await startPersona(persona).catch(() => false)) started = true;
  }
  if (started) engineHooks.reopenRealtime();
}

/** Makes (or finds) the persona for the user, starts it and opens its chat with that user. */
export async function createPersona(username: string): Promise<Chat> {
  const persona = personaOf(await call(mainIdentity(), (api) => api.POST("/v1/anonymous", { body: { username } })));
  if (await startPersona(persona)) engineHooks.reopenRealtime();
  return openDirectChat(persona.targetId, persona.id);
}

/** The persona's alias, "" when unknown or for none. */
export function personaName(personaId: string | null): string {
  return personaId === null ? "" : (names.get(personaId) ?? "");
}

export function forgetPersonaNames(): void {
  names.clear();
  starting.clear();
}
