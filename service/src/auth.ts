// Bearer authentication of a request.
import { unauthorized, type Request } from "./http.ts";
import type { Account, SessionRecord, Store } from "./store.ts";

export interface Caller {
  session: SessionRecord;
  account: Account;
}

export function authenticate(request: Request, store: Store): Caller {
  const header = request.headers.authorization ?? "";
  const match = /^Bearer (\S+)$/.exec(header);
  const session = match?.[1] ? store.sessionOfAccessToken(match[1]) : undefined;
  const account = session ? store.accounts.get(session.accountId) : undefined;
  if (!session || !account) throw unauthorized();
  return { session, account };
}
