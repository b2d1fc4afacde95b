// Anonymous personas: identities of an account that talk to one other user under a random alias.
import { randomInt, randomUUID } from "node:crypto";

export interface Persona {
  id: string;
  accountId: string;
  /** The alias the target sees. */
  name: string;
  targetId: string;
}

const ADJECTIVES = ["Quiet", "Amber", "Silver", "Hidden", "Gentle", "Swift", "Misty", "Lucky", "Calm", "Bright"];
const CREATURES = ["Otter", "Heron", "Lynx", "Falcon", "Badger", "Marten", "Sparrow", "Fox", "Hare", "Owl"];

const randomAlias = () => `${ADJECTIVES[randomInt(ADJECTIVES.length)]} ${CREATURES[randomInt(CREATURES.length)]}`;

export class PersonaRegistry {
  private readonly personas = new Map<string, Persona>();

  clear(): void {
    this.personas.clear();
  }

  get(personaId: string): Persona | undefined {
    return this.personas.get(personaId);
  }

  /** The account's personas, oldest first. */
  personasOf(accountId: string): Persona[] {
    return [...this.personas.values()].filter((persona) => persona.accountId === accountId);
  }

  /** The account's persona for the target: the one it has, else a new one. */
  personaFor(accountId: string, targetId: string): Persona {
    const held = this.personasOf(accountId).find((persona) => persona.targetId === targetId);
    if (held) return held;
    const persona: Persona = { id: randomUUID(), accountId, name: randomAlias(), targetId };
    this.personas.set(persona.id, persona);
    return persona;
  }
}
