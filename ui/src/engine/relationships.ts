// Whether an identity and another user are connected, asked of the service at most once a minute.
import { identityOf, mainIdentity, type Identity } from "./identities";
import { relationships } from "./relationship-cache";
import { call } from "./requests";

export const RELATIONSHIP_TTL = 60_000;

/** The service's `relationship` with the user ("connected", "request_sent", ...; "" when absent). */
export async function relationshipWith(userId: string, identity: Identity = mainIdentity()): Promise<string> {
  const user = await call(identity, (api) => api.GET("/v1/users/{userId}", { params: { path: { userId } } }));
  const relationship: unknown = user.relationship;
  const answer = typeof relationship === "string" ? relationship : "";
  remember(identity, userId, answer === "connected");
  return answer;
}

function remember(identity: Identity, userId: string, connected: boolean): void {
  let known = relationships.get(identity.userId);
  if (!known) relationships.set(identity.userId, (known = new Map()));
  known.set(userId, { at: Date.now(), connected });
}

export async function isConnected(userId: string, identity: Identity = identityOf(null)): Promise<boolean> {
  const held = relationships.get(identity.userId)?.get(userId);
  if (held && Date.now() - held.at < RELATIONSHIP_TTL) return held.connected;
  return (await relationshipWith(userId, identity)) === "connected";
}

/** Forgets the relationship of every identity with the user. */
export function forgetRelationship(userId: string): void {
  for (const known of relationships.values()) known.delete(userId);
}
