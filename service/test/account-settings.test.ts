import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { useService } from "./helpers.ts";
import { signInSteps } from "./sign-in-helpers.ts";

const { call, signedIn } = useService();
const { signInByCode } = signInSteps(call);

beforeEach(async () => {
  await call("POST", "/test/reset");
  await call("POST", "/test/pow", { difficulty: 4 });
});

const DAY = 24 * 3600;
const kinds = async (token: string) =>
  ((await call("GET", "/v1/sessions/events", undefined, token)).body.events as { kind: string }[]).map((event) => event.kind);

/** A confirmed first session and an unconfirmed second one of "ann". */
async function twoSessions() {
  const { body: made } = await call("POST", "/test/accounts", { username: "ann", email: "ann@example.com" });
  const second = await signInByCode("ann@example.com");
  return { userId: made.user.id as string, old: made.session.accessToken as string, fresh: second.session.accessToken as string };
}

describe("account settings", () => {
  test("the account record carries its settings with their defaults", async () => {
    const { session } = await signedIn("ann");
    const me = (await call("GET", "/v1/accounts/me", undefined, session.accessToken)).body;
    assert.deepEqual([me.profileLink, me.inactiveDeleteMonths, me.sessionTtlDays], [true, 6, 90]);
    assert.equal((await call("PUT", "/v1/accounts/me/inactivity", { months: 12 }, session.accessToken)).status, 204);
    assert.equal((await call("PUT", "/v1/sessions/settings", { ttlDays: 7 }, session.accessToken)).status, 204);
    const after = (await call("GET", "/v1/accounts/me", undefined, session.accessToken)).body;
    assert.deepEqual([after.inactiveDeleteMonths, after.sessionTtlDays], [12, 7]);
  });

  test("settings take only their listed values", async () => {
    const { session } = await signedIn("ann");
    for (const [path, body] of [
      ["/v1/accounts/me/inactivity", { months: 2 }],
      ["/v1/accounts/me/inactivity", { months: "6" }],
      ["/v1/accounts/me/inactivity", {}],
      ["/v1/sessions/settings", { ttlDays: 1 }],
      ["/v1/sessions/settings", { ttlDays: null }],
    ] as const) {
      const answer = await call("PUT", path, body, session.accessToken);
      assert.equal(answer.status, 400, JSON.stringify(body));
      assert.equal(answer.body.error.code, "bad_request");
    }
  });

  test("a user name change follows the sign-up rule and may change only the case of one's own", async () => {
    const { session } = await signedIn("ann");
    await signedIn("Bob");
    const put = (username: unknown) => call("PUT", "/v1/accounts/me/username", { username }, session.accessToken);
    assert.equal((await put("bob")).body.error.code, "taken");
    assert.equal((await put("@ann2")).body.error.code, "invalid_username");
    assert.equal((await put("an")).body.error.code, "invalid_username");
    assert.equal((await put(7)).status, 400);
    assert.equal((await put("ANN")).body.username, "ANN");
    const changed = await put("ann_2");
    assert.equal(changed.status, 200);
    assert.equal(changed.body.username, "ann_2");
    assert.deepEqual(await kinds(session.accessToken), ["username_changed", "username_changed"]);
  });

  test("an unconfirmed session may not change the account or log others out", async () => {
    const { fresh } = await twoSessions();
    for (const [method, path, body] of [
      ["PUT", "/v1/accounts/me/username", { username: "annie" }],
      ["PUT", "/v1/accounts/me/inactivity", { months: 1 }],
      ["PUT", "/v1/sessions/settings", { ttlDays: 30 }],
      ["POST", "/v1/sessions/terminate-others", undefined],
    ] as const) {
      const answer = await call(method, path, body, fresh);
      assert.equal(answer.status, 403, path);
      assert.equal(answer.body.error.code, "not_confirmed");
    }
  });
});

describe("log-outs", () => {
  test("one session: itself always, another only from a confirmed session of the account", async () => {
    const { old, fresh } = await twoSessions();
    const mallory = await signedIn("mallory");
    const [oldId, freshId] = (await call("GET", "/v1/sessions", undefined, old)).body.sessions.map((s: { id: string }) => s.id);
    assert.equal((await call("DELETE", `/v1/sessions/${oldId}`, undefined, fresh)).status, 403);
    assert.equal((await call("DELETE", `/v1/sessions/${freshId}`, undefined, mallory.session.accessToken)).status, 403);
    assert.equal((await call("DELETE", "/v1/sessions/no-such-session", undefined, old)).status, 404);
    assert.equal((await call("DELETE", `/v1/sessions/${freshId}`, undefined, old)).status, 204);
    assert.equal((await call("GET", "/v1/accounts/me", undefined, fresh)).status, 401);
    assert.equal((await call("DELETE", `/v1/sessions/${oldId}`, undefined, old)).status, 204);
    assert.equal((await call("GET", "/v1/accounts/me", undefined, old)).status, 401);
  });

  test("all others: the caller stays, the rest end, and the notices say so", async () => {
    const { userId, old, fresh } = await twoSessions();
    const third = (await call("POST", "/test/sessions", { userId })).body.accessToken as string;
    const answer = await call("POST", "/v1/sessions/terminate-others", undefined, old);
    assert.deepEqual(answer.body, { terminated: 2 });
    for (const token of [fresh, third]) assert.equal((await call("GET", "/v1/accounts/me", undefined, token)).status, 401);
    assert.equal((await call("GET", "/v1/sessions", undefined, old)).body.sessions.length, 1);
    assert.deepEqual((await call("POST", "/v1/sessions/terminate-others", undefined, old)).body, { terminated: 0 });
    assert.deepEqual(await kinds(old), ["session_terminated", "new_login"]);
  });
});

const refresh = async (refreshToken: string) =>
  (await call("POST", "/v1/auth/refresh", { transport: "bearer", refreshToken })).body as { accessToken?: string; refreshToken?: string };

describe("session events", () => {
  test("notices are the account's own, newest first, and kept 30 days", async () => {
    const { body: made } = await call("POST", "/test/accounts", { username: "ann", email: "ann@example.com" });
    const second = await signInByCode("ann@example.com");
    const mallory = await signedIn("mallory");
    assert.deepEqual(await kinds(mallory.session.accessToken), []);
    const [event] = (await call("GET", "/v1/sessions/events", undefined, second.session.accessToken)).body.events;
    assert.equal(event.kind, "new_login");
    assert.ok(!Number.isNaN(Date.parse(event.createdAt)));

    await call("POST", "/test/clock", { advanceSeconds: 29 * DAY });
    const later = await refresh(made.session.refreshToken);
    assert.deepEqual(await kinds(later.accessToken!), ["new_login"]);
    await call("POST", "/test/clock", { advanceSeconds: 2 * DAY });
    assert.deepEqual(await kinds((await refresh(later.refreshToken!)).accessToken!), []);
  });
});

describe("the unused-session limit", () => {
  test("a session unused for its account's days is logged out; use keeps it", async () => {
    const { old, fresh } = await twoSessions();
    assert.equal((await call("PUT", "/v1/sessions/settings", { ttlDays: 7 }, old)).status, 204);
    const { body: firstIds } = await call("GET", "/v1/sessions", undefined, old);
    const oldId = firstIds.sessions[0].id as string;
    await call("POST", "/test/clock", { advanceSeconds: 6 * DAY });
    const { accessToken: kept } = (await call("POST", "/test/sessions/access-token", { username: "ann", sessionId: oldId })).body;
    assert.equal((await call("GET", "/v1/sessions", undefined, kept)).body.sessions.length, 2);
    await call("POST", "/test/clock", { advanceSeconds: 1 * DAY + 60 });
    const { accessToken: again } = (await call("POST", "/test/sessions/access-token", { username: "ann", sessionId: oldId })).body;
    assert.deepEqual(
      (await call("GET", "/v1/sessions", undefined, again)).body.sessions.map((s: { id: string }) => s.id),
      [oldId],
      "the second session, unused for 7 days, is gone",
    );
    assert.equal((await call("GET", "/v1/accounts/me", undefined, fresh)).status, 401);
  });
});
