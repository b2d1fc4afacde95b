// "/test/...": controls of what the service team and other users do: official messages (with the
// "official" frame to the accounts' sockets), connections, session confirmation and team badges.
import { booleanField, objectField, optionalBoolean, textField } from "../body-fields.ts";
import { notFound } from "../chat-access.ts";
import { badRequest, noContent, objectBody, ok, type Router } from "../http.ts";
import type { RealtimeHub } from "../realtime-hub.ts";
import type { Store, TeamBadges } from "../store.ts";
import { accountIdOf } from "../user-summaries.ts";

export interface PeopleTestState {
  store: Store;
  realtime: RealtimeHub;
}

const MAX_OFFICIAL_CHARS = 4096;

export function addPeopleControls(router: Router, { store, realtime }: PeopleTestState): void {
  const accountField = (value: unknown, name: string) => {
    if (typeof value !== "string" || !store.accounts.has(value)) throw badRequest(`${name} must be an account's user id.`);
    return value;
  };

  router.add("POST", "/test/official", (request) => {
    const body = objectBody(request);
    const text = textField(body.body, "body", MAX_OFFICIAL_CHARS);
    const to = body.userId === undefined ? undefined : accountField(body.userId, "userId");
    const message = store.official.post(text, store.now(), to);
    const sent = realtime.broadcast({ type: "official" }, (connection) => to === undefined || connection.session.accountId === to);
    return ok({ id: message.id, sent });
  });

  router.add("POST", "/test/contacts", (request) => {
    const body = objectBody(request);
    const [a, b] = [body.userId, body.otherId].map((value, index) => {
      if (typeof value !== "string" || accountIdOf(store, value) === undefined) throw badRequest(`${index ? "otherId" : "userId"} must be a user id.`);
      return value;
    });
    if (a === b) throw badRequest("A user is not its own contact.");
    store.contacts.connect(a!, b!);
    return noContent();
  });

  router.add("POST", "/test/sessions/confirm", (request) => {
    const body = objectBody(request);
    const session = store.sessionOfAccessToken(textField(body.accessToken, "accessToken", 512));
    if (!session) throw notFound();
    session.confirmed = booleanField(body.confirmed, "confirmed");
    return noContent();
  });

  router.add("POST", "/test/badges", (request) => {
    const body = objectBody(request);
    const userId = accountField(body.userId, "userId");
    const team: TeamBadges = {};
    if (optionalBoolean(body.verified, "verified")) team.verified = true;
    if (optionalBoolean(body.staff, "staff")) team.staff = true;
    if (body.label !== undefined) {
      const label = objectField(body.label, "label");
      team.label = { text: textField(label.text, "label.text", 64) };
      if (label.tone !== undefined) team.label.tone = textField(label.tone, "label.tone", 16);
      if (label.description !== undefined) team.label.description = textField(label.description, "label.description", 300);
    }
    store.teamBadges.set(userId, team);
    return noContent();
  });
}
