// "/test/..." controls of the sign-in flows: the proof-of-work difficulty, the mailbox of e-mail
// codes, the mark that starts an account afresh, the authenticator's current code and a further
// access token of a live session (to act as that device without rotating its tokens).
import { integerField, textField } from "../body-fields.ts";
import { badRequest, noContent, objectBody, ok, type Router } from "../http.ts";
import { authenticatorOf } from "../resources/login.ts";
import type { Account, Store } from "../store.ts";

function accountOf(store: Store, body: Record<string, unknown>): Account {
  const account =
    body.userId !== undefined
      ? store.accounts.get(textField(body.userId, "userId", 64))
      : [...store.accounts.values()].find((held) => held.username === textField(body.username, "username", 32));
  if (!account) throw badRequest("No such account.");
  return account;
}

export function addSignInTestControls(router: Router, store: Store): void {
  store.mail.keepForTests();

  router.add("POST", "/test/pow", (request) => {
    store.pow.difficulty = integerField(objectBody(request).difficulty, "difficulty", 0, 32);
    return noContent();
  });

  router.add("GET", "/test/mail", (request) => {
    const to = request.query.get("to")?.toLowerCase();
    return ok(store.mail.mailbox().filter((mail) => to === undefined || mail.to === to));
  });

  router.add("POST", "/test/fresh-start", (request) => {
    store.security.of(accountOf(store, objectBody(request)).id).freshStart = true;
    return noContent();
  });

  router.add("POST", "/test/totp/code", (request) => {
    const totp = store.security.of(accountOf(store, objectBody(request)).id).totp;
    if (!totp) throw badRequest("The account has no authenticator.");
    return ok({ code: authenticatorOf(totp.secret).generate({ timestamp: store.now() }) });
  });

  router.add("POST", "/test/sessions/access-token", (request) => {
    const body = objectBody(request);
    const account = accountOf(store, body);
    const sessions = store.sessionsOf(account.id);
    const session =
      body.sessionId === undefined ? sessions.at(-1) : sessions.find((held) => held.id === textField(body.sessionId, "sessionId", 64));
    const accessToken = session && store.addAccessToken(session.id);
    if (!session || !accessToken) throw badRequest("No such live session of the account.");
    return ok({ sessionId: session.id, accessToken });
  });
}
