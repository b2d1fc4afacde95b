// "/test/...": a session's last activity, a security notice of any kind, a pending login approval and
// a block, for the tests of the account and devices panes.
import { integerField, textField, uuidField } from "../body-fields.ts";
import { badRequest, noContent, objectBody, ok, type Router } from "../http.ts";
import { deviceField } from "../sign-in-fields.ts";
import type { Account, Store } from "../store.ts";

const DAY_MS = 24 * 60 * 60_000;

function accountOf(store: Store, value: unknown, name: string): Account {
  const account = store.accounts.get(uuidField(value, name));
  if (!account) throw badRequest(`${name} is not an account.`);
  return account;
}

export function addAccountControls(router: Router, store: Store): void {
  router.add("POST", "/test/sessions/last-active", (request) => {
    const body = objectBody(request);
    const session = store.session(textField(body.sessionId, "sessionId", 64));
    if (!session) throw badRequest("No such session.");
    session.lastUsed = store.now() - integerField(body.daysAgo, "daysAgo", 0, 3650) * DAY_MS;
    return noContent();
  });

  router.add("POST", "/test/session-events", (request) => {
    const body = objectBody(request);
    store.events.add(accountOf(store, body.userId, "userId").id, textField(body.kind, "kind", 64), store.now());
    return noContent();
  });

  router.add("POST", "/test/approvals", (request) => {
    const body = objectBody(request);
    const account = accountOf(store, body.userId, "userId");
    const device = deviceField(body.device ?? { name: "", platform: "", appVersion: "" });
    const email = store.security.of(account.id).email ?? `${account.id}@example.invalid`;
    const flow = store.signIns.startEmail(email, device, account.id, store.now());
    const number = store.signIns.openApproval(flow);
    return ok({ approvalId: flow.approval!.id, number });
  });

  router.add("POST", "/test/blocks", (request) => {
    const body = objectBody(request);
    const blocker = accountOf(store, body.userId, "userId");
    const blocked = accountOf(store, body.blockedId, "blockedId");
    store.blocks.block(blocker.id, blocked.id);
    return noContent();
  });
}
