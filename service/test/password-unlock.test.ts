import assert from "node:assert/strict";
import { createDecipheriv, hkdfSync, randomBytes } from "node:crypto";
import { beforeEach, describe, test } from "node:test";
import { client, ready } from "@serenity-kit/opaque";
import { OPAQUE_KEY_STRETCHING } from "../src/testing/test-accounts.ts";
import { useService } from "./helpers.ts";
import { escrow } from "./sign-in-helpers.ts";

await ready;
const { call } = useService();

beforeEach(() => call("POST", "/test/reset"));

const PASSWORD = "correct horse battery staple";
const historyKey = randomBytes(32);

async function accountWithPassword() {
  const { body } = await call("POST", "/test/accounts", { username: "ann", password: PASSWORD, historyKey: historyKey.toString("base64url") });
  return { user: body.user, token: body.session.accessToken as string };
}

/** The web client's unlock: OPAQUE login start, then the finish when the password opens it. */
async function unlock(token: string, password: string) {
  const started = client.startLogin({ password });
  const start = await call("POST", "/v1/auth/unlock/password/start", { ke1: started.startLoginRequest }, token);
  if (start.status !== 200) return { start };
  const login = client.finishLogin({
    password,
    clientLoginState: started.clientLoginState,
    loginResponse: start.body.ke2,
    keyStretching: OPAQUE_KEY_STRETCHING,
  });
  if (!login) return { start, wrongPassword: true };
  const finish = await call("POST", "/v1/auth/unlock/password/finish", { flowId: start.body.flowId, ke3: login.finishLoginRequest }, token);
  return { start, finish, exportKey: login.exportKey };
}

/** Opens the password escrow as the web client does. */
function openEscrow(text: string, exportKey: string): Buffer {
  const bytes = Buffer.from(text, "base64url");
  assert.equal(bytes.length, 61);
  assert.equal(bytes[0], 1);
  const key = Buffer.from(hkdfSync("sha256", Buffer.from(exportKey, "base64url"), Buffer.alloc(32), "tarnwick history-key wrap v1", 32));
  const decipher = createDecipheriv("aes-256-gcm", key, bytes.subarray(1, 13));
  decipher.setAuthTag(bytes.subarray(45));
  return Buffer.concat([decipher.update(bytes.subarray(13, 45)), decipher.final()]);
}

describe("password unlock", () => {
  test("the right password answers the escrow that opens to the history key", async () => {
    const { token } = await accountWithPassword();
    assert.equal((await call("GET", "/v1/accounts/me", undefined, token)).body.hasPassword, true);
    const { start, finish, exportKey } = await unlock(token, PASSWORD);
    assert.equal(start.body.left, 2);
    assert.equal(finish?.status, 200);
    assert.deepEqual(openEscrow(finish!.body.historyKey, exportKey!), historyKey);
    assert.equal((await unlock(token, PASSWORD)).start.body.left, 2, "a success gives the tries back");
  });

  test("3 tries per 15 minutes: left counts down, then 429 with Retry-After", async () => {
    const { token } = await accountWithPassword();
    const left = [];
    for (let i = 0; i < 3; i++) {
      const attempt = await unlock(token, "wrong password");
      assert.equal(attempt.wrongPassword, true);
      left.push(attempt.start.body.left);
    }
    assert.deepEqual(left, [2, 1, 0]);
    const refused = (await unlock(token, PASSWORD)).start;
    assert.equal(refused.status, 429);
    assert.equal(refused.body.error.code, "too_many_tries");
    const retryAfter = Number(refused.headers.get("retry-after"));
    // The window opened with the first try; the tries themselves may take a while on a loaded machine.
    assert.ok(retryAfter > 600 && retryAfter <= 900, String(retryAfter));
    await call("POST", "/test/clock", { advanceSeconds: 901 });
    const later = (await call("POST", "/test/sessions/access-token", { username: "ann" })).body.accessToken;
    assert.equal((await unlock(later, PASSWORD)).finish?.status, 200);
  });

  test("a finish that does not prove the password is invalid_password with remaining; a login finishes once", async () => {
    const { token } = await accountWithPassword();
    const startLogin = async () => {
      const started = client.startLogin({ password: PASSWORD });
      const start = await call("POST", "/v1/auth/unlock/password/start", { ke1: started.startLoginRequest }, token);
      const login = client.finishLogin({ password: PASSWORD, clientLoginState: started.clientLoginState, loginResponse: start.body.ke2, keyStretching: OPAQUE_KEY_STRETCHING });
      return { flowId: start.body.flowId as string, ke3: login!.finishLoginRequest };
    };
    const first = await startLogin();
    const second = await startLogin();
    const finish = (flowId: string, ke3: string) => call("POST", "/v1/auth/unlock/password/finish", { flowId, ke3 }, token);
    const refused = await finish(first.flowId, second.ke3);
    assert.equal(refused.status, 400);
    assert.equal(refused.body.error.code, "invalid_password");
    assert.equal(refused.body.error.remaining, 1);
    assert.equal((await finish(first.flowId, first.ke3)).body.error.code, "flow_expired");
    assert.equal((await finish(second.flowId, second.ke3)).status, 200);
  });

  test("a login belongs to its session and expires; an account without a password answers 409", async () => {
    const { user, token } = await accountWithPassword();
    const other = (await call("POST", "/test/sessions", { userId: user.id })).body.accessToken;
    const started = client.startLogin({ password: PASSWORD });
    const start = await call("POST", "/v1/auth/unlock/password/start", { ke1: started.startLoginRequest }, token);
    const login = client.finishLogin({ password: PASSWORD, clientLoginState: started.clientLoginState, loginResponse: start.body.ke2, keyStretching: OPAQUE_KEY_STRETCHING })!;
    const finishAs = (caller: string) =>
      call("POST", "/v1/auth/unlock/password/finish", { flowId: start.body.flowId, ke3: login.finishLoginRequest }, caller);
    assert.equal((await finishAs(other)).body.error.code, "flow_expired");
    await call("POST", "/test/clock", { advanceSeconds: 601 });
    assert.equal((await finishAs(token)).body.error.code, "flow_expired");

    const { body: plain } = await call("POST", "/test/accounts", { username: "bob" });
    const none = await call("POST", "/v1/auth/unlock/password/start", { ke1: started.startLoginRequest }, plain.session.accessToken);
    assert.equal(none.status, 409);
    assert.equal(none.body.error.code, "no_password");
    for (const ke1 of [7, "not base64url!", "a".repeat(4000)]) {
      assert.equal((await call("POST", "/v1/auth/unlock/password/start", { ke1 }, token)).status, 400);
    }
  });
});

describe("recovery escrow", () => {
  test("any session reads it; only a confirmed one replaces it, in the escrow format", async () => {
    const { body: made } = await call("POST", "/test/accounts", { username: "ann" });
    const token = made.session.accessToken;
    assert.equal((await call("GET", "/v1/accounts/me/recovery-key", undefined, token)).body.error.code, "no_recovery_key");
    const given = escrow();
    const { body: other } = await call("POST", "/test/accounts", { username: "bob", recoveryKey: given });
    assert.deepEqual((await call("GET", "/v1/accounts/me/recovery-key", undefined, other.session.accessToken)).body, { recoveryKey: given });
    const recoveryKey = escrow();
    assert.equal((await call("PUT", "/v1/accounts/me/recovery-key", { recoveryKey }, token)).status, 204);
    const unconfirmed = (await call("POST", "/test/sessions", { userId: made.user.id })).body.accessToken;
    assert.deepEqual((await call("GET", "/v1/accounts/me/recovery-key", undefined, unconfirmed)).body, { recoveryKey });
    assert.equal((await call("PUT", "/v1/accounts/me/recovery-key", { recoveryKey: escrow() }, unconfirmed)).status, 403);
    const wrongFormat = Buffer.concat([Buffer.from([2]), randomBytes(60)]).toString("base64url");
    assert.equal((await call("PUT", "/v1/accounts/me/recovery-key", { recoveryKey: wrongFormat }, token)).status, 400);
    assert.equal((await call("GET", "/v1/accounts/me", undefined, token)).body.hasRecoveryKey, true);
  });
});
