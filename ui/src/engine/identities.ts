// The identities the engine acts for: the signed-in user's main identity and the anonymous
// personas, each with its API client and its vault view; and which identity each chat belongs to.
import { apiClient, type ApiClient } from "../api/client";
import type { DeviceVault } from "../core";
import { loadPrivacySummary } from "../session/privacy-summary";
import { PersonaVault, vault, type Vault } from "../vault";
import { MESSAGING_NOT_STARTED, PERSONA_NOT_STARTED } from "./errors";

export interface Identity {
  /** The user id, or for a persona the persona id. */
  userId: string;
  deviceId: string;
  /** The persona id, or null for the main identity. */
  personaId: string | null;
  api: ApiClient;
  vault: DeviceVault;
}

let main: Identity | null = null;
/** The vault whose view each persona has. */
let mainVault: Vault = vault;
const personas = new Map<string, Identity>();
const personaVaults = new Map<string, PersonaVault>();
/** Chat id → the persona it belongs to; a chat not here is the main identity's. */
const chatPersonas = new Map<string, string>();

export function startMessaging({ userId, deviceId }: { userId: string; deviceId: string }, given: Vault = vault): void {
  mainVault = given;
  main = { userId, deviceId, personaId: null, api: apiClient(), vault: given };
  loadPrivacySummary().catch(() => undefined);
}

export function mainIdentity(): Identity {
  if (!main) throw new Error(MESSAGING_NOT_STARTED);
  return main;
}

/** The persona's one vault view for the page's life. */
export function personaVault(personaId: string): PersonaVault {
  let view = personaVaults.get(personaId);
  if (!view) personaVaults.set(personaId, (view = new PersonaVault(personaId, mainVault)));
  return view;
}

export function addPersona(personaId: string, deviceId: string): void {
  personas.set(personaId, {
    userId: personaId,
    deviceId,
    personaId,
    api: apiClient(personaId),
    vault: personaVault(personaId),
  });
}

export function isPersonaStarted(personaId: string): boolean {
  return personas.has(personaId);
}

/** The registered persona ids, in registration order. */
export function personaIds(): string[] {
  return [...personas.keys()];
}

export function isOwnIdentity(userId: string): boolean {
  return main?.userId === userId || personas.has(userId);
}

/** The main identity for null, else the registered persona. */
export function identityOf(personaId: string | null): Identity {
  if (personaId === null) return mainIdentity();
  const persona = personas.get(personaId);
  if (!persona) throw new Error(PERSONA_NOT_STARTED);
  return persona;
}

/** The main identity, then the personas in registration order. */
export function allIdentities(): Identity[] {
  return [mainIdentity(), ...personas.values()];
}

export function learnChatIdentity(chatId: string, personaId: string | null): void {
  if (personaId === null) chatPersonas.delete(chatId);
  else chatPersonas.set(chatId, personaId);
}

/** The persona the chat belongs to, or null for the main identity. */
export function chatPersona(chatId: string): string | null {
  return chatPersonas.get(chatId) ?? null;
}

export function identityOfChat(chatId: string): Identity {
  return identityOf(chatPersona(chatId));
}

/** Forgets every identity (the page's chat state is dropped). */
export function forgetIdentities(): void {
  main = null;
  personas.clear();
  personaVaults.clear();
  chatPersonas.clear();
}
