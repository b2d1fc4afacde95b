// The end of every sign-in: a new session of the account and the answer that carries it.
import type { components } from "../../docs/api/schema.d.ts";
import { accountView } from "./resources/accounts.ts";
import type { DeviceInfo, SessionOptions, Store } from "./store.ts";

type SignedIn = components["schemas"]["SignedIn"];

export function signIn(store: Store, accountId: string, device: DeviceInfo, options: SessionOptions = {}): SignedIn & { confirmed: boolean } {
  const account = store.accounts.get(accountId)!;
  const { record, tokens } = store.startSession(accountId, { ...options, device });
  store.events.add(accountId, "new_login", store.now());
  return { session: tokens, user: accountView(store, account), confirmed: record.confirmed };
}
