// Bearer authentication of a request, and the identity it acts as ("X-Persona").
import { ServiceError, unauthorized, type Request } from "./http.ts";
import type { Persona } from "./persona-registry.ts";
import type { Account, SessionRecord, Store } from "./store.ts";

export interface Caller {
  session: SessionRecord;
  account: Account;
  /** The account's persona named by "X-Persona", when the request acts as one. */
  persona?: Persona;
}

const unknownPersona = () => new ServiceError(403, "unknown_persona", "This anonymous profile is not yours.");

function personaOf(request: Pick<Request, "headers">, store: Store, account: Account): Persona | undefined {
  const header = request.headers["x-persona"];
  if (header === undefined) return undefined;
  const persona = typeof header === "string" ? store.personas.get(header) : undefined;
  if (!persona || persona.accountId !== account.id) throw unknownPersona();
  return persona;
}

/** The caller of a request (or of a socket's upgrade request), or 401 / 403. */
export function authenticate(request: Pick<Request, "headers">, store: Store): Caller {
  const header = request.headers.authorization ?? "";
  const match = /^Bearer (\S+)$/.exec(header);
  const session = match?.[1] ? store.sessionOfAccessToken(match[1]) : undefined;
  const account = session ? store.accounts.get(session.accountId) : undefined;
  if (!session || !account) throw unauthorized();
  const persona = personaOf(request, store, account);
  return persona ? { session, account, persona } : { session, account };
}

/** The identity a request acts as: the persona id, else the caller's user id. */
export function identityOf(caller: Caller): string {
  return caller.persona?.id ?? caller.account.id;
}
