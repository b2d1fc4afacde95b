// Message requests (contact requests) of every identity, and answering them with the client of the
// identity each belongs to.
import { messageRequestKey } from "./chat";
import { raiseEngineEvent } from "./events";
import { allIdentities, identityOf, type Identity } from "./identities";
import { clearRelationships } from "./relationship-cache";
import { call } from "./requests";

export interface MessageRequest {
  id: string;
  userId: string;
  direction: "incoming" | "outgoing";
}

/** Request id → the persona it belongs to (null for the main identity), as last listed. */
const requestPersonas = new Map<string, string | null>();

async function requestsOf(identity: Identity): Promise<Array<[string, MessageRequest]>> {
  const { incoming, outgoing } = await call(identity, (api) => api.GET("/v1/contacts/requests"));
  const entries: Array<[string, MessageRequest]> = [];
  const add = (list: unknown, direction: MessageRequest["direction"]) => {
    for (const entry of Array.isArray(list) ? (list as Array<{ id?: unknown; user?: { id?: unknown } }>) : []) {
      const userId = entry.user?.id;
      if (typeof userId !== "string" || userId === "" || typeof entry.id !== "string") continue;
      requestPersonas.set(entry.id, identity.personaId);
      entries.push([messageRequestKey(identity.personaId, userId), { id: entry.id, userId, direction }]);
    }
  };
  add(incoming, "incoming");
  add(outgoing, "outgoing");
  return entries;
}

/** Every identity's open requests by `messageRequestKey`; a persona whose list fails is left out. */
export async function listMessageRequests(): Promise<Map<string, MessageRequest>> {
  const [main, ...personas] = allIdentities();
  const lists = [await requestsOf(main!), ...(await Promise.all(personas.map((persona) => requestsOf(persona).catch(() => []))))];
  return new Map(lists.flat());
}

const identityOfRequest = (requestId: string) => identityOf(requestPersonas.get(requestId) ?? null);

export async function acceptMessageRequest(requestId: string): Promise<void> {
  await call(identityOfRequest(requestId), (api) =>
    api.POST("/v1/contacts/requests/{requestId}/accept", { params: { path: { requestId } } }),
  );
  clearRelationships();
  raiseEngineEvent("chats");
}

/** Declines the request and hides its chat. */
export async function declineMessageRequest(requestId: string, chatId: string): Promise<void> {
  const identity = identityOfRequest(requestId);
  await call(identity, (api) => api.POST("/v1/contacts/requests/{requestId}/decline", { params: { path: { requestId } } }));
  await call(identity, (api) => api.PUT("/v1/chats/{chatId}/prefs", { params: { path: { chatId } }, body: { hidden: true } }));
  raiseEngineEvent("chats");
}

export function forgetMessageRequests(): void {
  requestPersonas.clear();
}
