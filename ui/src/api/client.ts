// The typed client of the service API: every request goes through the shell's HTTP bridge and
// carries the access token held in page memory.
import createClient, { type Client, type Middleware } from "openapi-fetch";
import type { paths } from "../../../docs/api/schema";
import { accessToken, shellFetch } from "../bridge/shell-bridge";
import { apiBase } from "./origins";

export type ApiClient = Client<paths>;

function sessionHeaders(persona: string | undefined): Middleware {
  return {
    onRequest({ request }) {
      const token = accessToken();
      if (token !== null) request.headers.set("Authorization", `Bearer ${token}`);
      if (persona !== undefined) request.headers.set("X-Persona", persona);
      return request;
    },
  };
}

export function createApiClient(base: string = apiBase, persona?: string): ApiClient {
  const client = createClient<paths>({
    baseUrl: base,
    credentials: "omit",
    headers: { Accept: "application/json" },
    fetch: async (request: Request) => (await shellFetch())(request),
  });
  client.use(sessionHeaders(persona));
  return client;
}

let shared: ApiClient | undefined;
const personaClients = new Map<string, ApiClient>();

/** The shared client, or a persona's own client (which sends "X-Persona"); each made once per page. */
export function apiClient(persona?: string): ApiClient {
  if (persona === undefined) return (shared ??= createApiClient());
  let client = personaClients.get(persona);
  if (!client) {
    client = createApiClient(apiBase, persona);
    personaClients.set(persona, client);
  }
  return client;
}
