import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { ACCESS_TOKEN_SECONDS } from "../src/store.ts";
import { useService } from "./helpers.ts";

const { call, signedIn } = useService();

beforeEach(() => call("POST", "/test/reset"));

describe("bearer sessions", () => {
  test("the access token reads the account; a missing or unknown one gets the error body", async () => {
    const { user, session } = await signedIn();
    assert.deepEqual((await call("GET", "/v1/accounts/me", undefined, session.accessToken)).body, user);
    for (const token of [undefined, "not-a-token", session.refreshToken]) {
      const answer = await call("GET", "/v1/accounts/me", undefined, token);
      assert.equal(answer.status, 401);
      assert.equal(answer.body.error.code, "unauthorized");
      assert.equal(typeof answer.body.error.message, "string");
    }
  });

  test("a refresh rotates both tokens and the old refresh token stops working", async () => {
    const { session } = await signedIn();
    const first = await call("POST", "/v1/auth/refresh", { transport: "bearer", refreshToken: session.refreshToken });
    assert.equal(first.status, 200);
    assert.notEqual(first.body.refreshToken, session.refreshToken);
    assert.notEqual(first.body.accessToken, session.accessToken);
    assert.equal((await call("GET", "/v1/accounts/me", undefined, first.body.accessToken)).status, 200);
    assert.equal((await call("GET", "/v1/accounts/me", undefined, session.accessToken)).status, 401);

    const replay = await call("POST", "/v1/auth/refresh", { transport: "bearer", refreshToken: session.refreshToken });
    assert.equal(replay.status, 401);
    const next = await call("POST", "/v1/auth/refresh", { transport: "bearer", refreshToken: first.body.refreshToken });
    assert.equal(next.status, 200);
  });

  test("an access token expires with time while its refresh token still works", async () => {
    const { session } = await signedIn();
    await call("POST", "/test/clock", { advanceSeconds: ACCESS_TOKEN_SECONDS - 1 });
    assert.equal((await call("GET", "/v1/accounts/me", undefined, session.accessToken)).status, 200);
    await call("POST", "/test/clock", { advanceSeconds: 2 });
    assert.equal((await call("GET", "/v1/accounts/me", undefined, session.accessToken)).status, 401);
    const refreshed = await call("POST", "/v1/auth/refresh", { transport: "bearer", refreshToken: session.refreshToken });
    assert.equal((await call("GET", "/v1/accounts/me", undefined, refreshed.body.accessToken)).status, 200);
  });

  test("logout and revocation end the session for both tokens, and only that account's", async () => {
    const alice = await signedIn("alice");
    const bob = await signedIn("bob");
    assert.equal((await call("POST", "/v1/auth/logout", undefined, alice.session.accessToken)).status, 204);
    assert.equal((await call("GET", "/v1/accounts/me", undefined, alice.session.accessToken)).status, 401);
    const refresh = { transport: "bearer", refreshToken: alice.session.refreshToken };
    assert.equal((await call("POST", "/v1/auth/refresh", refresh)).status, 401);

    const bobAgain = await call("POST", "/v1/auth/refresh", { transport: "bearer", refreshToken: bob.session.refreshToken });
    assert.equal((await call("POST", "/test/sessions/revoke", { userId: bob.user.id })).body.ended, 1);
    assert.equal((await call("GET", "/v1/accounts/me", undefined, bobAgain.body.accessToken)).status, 401);
  });

  test("malformed refresh requests are refused with 400", async () => {
    for (const body of [
      { transport: "cookie", refreshToken: "x" },
      { transport: "bearer" },
      { transport: "bearer", refreshToken: "" },
      "[1,2]",
      "{not json",
    ]) {
      const answer = await call("POST", "/v1/auth/refresh", body);
      assert.equal(answer.status, 400, JSON.stringify(body));
      assert.equal(answer.body.error.code, "bad_request");
    }
  });

  test("unknown paths and methods answer with the error body", async () => {
    assert.equal((await call("GET", "/v1/nothing")).body.error.code, "not_found");
    assert.equal((await call("DELETE", "/v1/accounts/me")).body.error.code, "method_not_allowed");
  });
});
