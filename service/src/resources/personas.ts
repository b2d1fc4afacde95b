// "/v1/anonymous": the account's anonymous personas.
import { authenticate } from "../auth.ts";
import { notFound } from "../chat-access.ts";
import { badRequest, objectBody, ok, ServiceError, type Router } from "../http.ts";
import type { Persona } from "../persona-registry.ts";
import { DEFAULT_PRIVACY, type Store } from "../store.ts";
import { accountByUsername } from "../user-summaries.ts";

const USERNAME = /^@?([A-Za-z0-9_]{3,32})$/;

const notAllowed = () =>
  new ServiceError(403, "anonymous_not_allowed", "This person doesn't take anonymous messages.");

/** A user name field (one leading "@" allowed), or a 400. */
export function usernameField(value: unknown): string {
  const match = typeof value === "string" ? USERNAME.exec(value.trim()) : null;
  if (!match) throw badRequest("username must be 3 to 32 letters, digits or _.");
  return match[1]!;
}

export function addPersonaRoutes(router: Router, store: Store): void {
  const record = (persona: Persona) => ({
    id: persona.id,
    name: persona.name,
    targetId: persona.targetId,
    targetUsername: store.accounts.get(persona.targetId)?.username ?? "",
  });

  router.add("GET", "/v1/anonymous", (request) => {
    const { account } = authenticate(request, store);
    return ok({ profiles: store.personas.personasOf(account.id).map(record) });
  });

  router.add("POST", "/v1/anonymous", (request) => {
    const { account } = authenticate(request, store);
    const target = accountByUsername(store, usernameField(objectBody(request).username));
    if (!target) throw notFound();
    if (target.id === account.id) throw badRequest("username is your own.");
    if (!(store.privacy.get(target.id) ?? DEFAULT_PRIVACY).anonymousMessages) throw notAllowed();
    return ok(record(store.personas.personaFor(account.id, target.id)));
  });
}
