import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { useService } from "./helpers.ts";

const { call, signedIn } = useService();
const DAY = 24 * 3600;

beforeEach(async () => {
  await call("POST", "/test/reset");
});

const travel = (days: number) => call("POST", "/test/clock", { advanceSeconds: days * DAY });
const refresh = async (refreshToken: string) => {
  const answer = await call("POST", "/v1/auth/refresh", { transport: "bearer", refreshToken });
  assert.equal(answer.status, 200);
  return answer.body as { accessToken: string; refreshToken: string };
};
/** Whether a newly made account still finds the user. */
async function exists(userId: string): Promise<boolean> {
  const { session } = await signedIn(`looker_${Math.random().toString(36).slice(2, 8)}`);
  return (await call("GET", `/v1/users/${userId}`, undefined, session.accessToken)).status === 200;
}

describe("inactivity", () => {
  test("an account unused for its months is deleted, counted from its last use; another keeps its own limit", async () => {
    const alice = await signedIn("alice");
    const bob = await signedIn("bob");
    assert.equal((await call("PUT", "/v1/accounts/me/inactivity", { months: 1 }, alice.session.accessToken)).status, 204);

    await travel(20);
    let tokens = await refresh(alice.session.refreshToken);
    await travel(20);
    tokens = await refresh(tokens.refreshToken);
    assert.equal(await exists(alice.user.id), true, "40 days after sign-up, but 20 after the last use");

    await travel(29);
    assert.equal(await exists(alice.user.id), true);
    await travel(1);
    assert.equal(await exists(alice.user.id), false, "30 days after the last use");
    assert.equal((await call("POST", "/v1/auth/refresh", { transport: "bearer", refreshToken: tokens.refreshToken })).status, 401);
    assert.equal(await exists(bob.user.id), true, "70 days unused of bob's 6 months");
    await travel(110);
    assert.equal(await exists(bob.user.id), false);
  });

  test("a session ended by the unused-session limit leaves a notice for the account's other devices", async () => {
    const alice = await signedIn("alice");
    const other = (await call("POST", "/test/sessions", { userId: alice.user.id })).body as { accessToken: string; refreshToken: string };
    assert.equal((await call("PUT", "/v1/sessions/settings", { ttlDays: 7 }, alice.session.accessToken)).status, 204);
    await travel(4);
    let tokens = await refresh(alice.session.refreshToken);
    await travel(4);
    tokens = await refresh(tokens.refreshToken);
    const { body } = await call("GET", "/v1/sessions/events", undefined, tokens.accessToken);
    assert.deepEqual(
      body.events.map((event: { kind: string }) => event.kind),
      ["session_terminated"],
    );
    assert.equal((await call("POST", "/v1/auth/refresh", { transport: "bearer", refreshToken: other.refreshToken })).status, 401);
    assert.equal((await call("GET", "/v1/sessions", undefined, tokens.accessToken)).body.sessions.length, 1);
  });
});
