import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { useService } from "./helpers.ts";
import { device, escrow, signInSteps } from "./sign-in-helpers.ts";

const { call } = useService();
const { start, codeOf, verifyEmail, finish, signUp, signInByCode } = signInSteps(call);

beforeEach(async () => {
  await call("POST", "/test/reset");
  await call("POST", "/test/pow", { difficulty: 4 });
});

const wrongCodeFor = (code: string) => String((Number(code) + 1) % 1_000_000).padStart(6, "0");
const submit = (flowId: string, code: string) => call("POST", "/v1/auth/code", { flowId, code });

describe("e-mail codes", () => {
  test("a six-digit code is mailed; only the newest one of the address works", async () => {
    const first = await start("ann@example.com");
    assert.equal(first.status, 200);
    assert.equal(first.body.number, 0, "no other device can approve a new address");
    const firstCode = await codeOf("ann@example.com");
    assert.match(firstCode, /^[0-9]{6}$/);

    const second = await start("ANN@example.com ");
    assert.equal((await submit(first.body.flowId, firstCode)).body.error.code, "flow_expired");
    await call("POST", "/v1/auth/code/email", { flowId: second.body.flowId, email: "ann@example.com" });
    const mail = (await call("GET", "/test/mail?to=ann@example.com")).body;
    assert.equal(mail.length, 3);
    const [, replaced, newest] = mail.map((entry: { code: string }) => entry.code);
    if (replaced !== newest) assert.equal((await submit(second.body.flowId, replaced)).body.error.code, "invalid_code");
    const accepted = await submit(second.body.flowId, newest);
    assert.equal(accepted.status, 200);
    assert.equal(accepted.body.next, "username");
    assert.notEqual(accepted.body.flowId, second.body.flowId);
    assert.equal((await submit(second.body.flowId, newest)).body.error.code, "flow_expired", "the old flow id stops working");
  });

  test("five wrong codes end the flow, counting down in remaining", async () => {
    const { body } = await start("ann@example.com");
    const code = await codeOf("ann@example.com");
    const remaining = [];
    for (let i = 0; i < 5; i++) {
      const answer = await submit(body.flowId, wrongCodeFor(code));
      assert.equal(answer.status, 400);
      assert.equal(answer.body.error.code, "invalid_code");
      remaining.push(answer.body.error.remaining);
    }
    assert.deepEqual(remaining, [4, 3, 2, 1, 0]);
    assert.equal((await submit(body.flowId, code)).body.error.code, "flow_expired");
  });

  test("a sixth start of one address within 10 minutes answers 429 with Retry-After", async () => {
    for (let i = 0; i < 5; i++) assert.equal((await start("ann@example.com")).status, 200);
    await call("POST", "/test/clock", { advanceSeconds: 60 });
    const refused = await start("Ann@Example.com");
    assert.equal(refused.status, 429);
    assert.equal(refused.body.error.code, "too_many_requests");
    const retryAfter = Number(refused.headers.get("retry-after"));
    assert.ok(retryAfter > 530 && retryAfter <= 540, String(retryAfter));
    assert.equal((await start("bob@example.com")).status, 200, "other addresses are not limited");
    await call("POST", "/test/clock", { advanceSeconds: 541 });
    assert.equal((await start("ann@example.com")).status, 200);
  });

  test("a flow expires 10 minutes after its start; an unknown flow is flow_expired", async () => {
    const { body } = await start("ann@example.com");
    const code = await codeOf("ann@example.com");
    await call("POST", "/test/clock", { advanceSeconds: 600 });
    for (const flowId of [body.flowId, "no-such-flow"]) {
      const answer = await submit(flowId, code);
      assert.equal(answer.body.error.code, "flow_expired");
      assert.equal(typeof answer.body.error.message, "string");
    }
  });

  test("every step checks its fields: type and size answer 400", async () => {
    const { body } = await start("ann@example.com");
    const pow = { challenge: "c", nonce: "0" };
    const cases: [string, unknown][] = [
      ["/v1/auth/start", { email: "not-an-address", pow, device }],
      ["/v1/auth/start", { email: `${"a".repeat(250)}@example.com`, pow, device }],
      ["/v1/auth/start", { email: "ann@example.com", pow, device: { name: 5, platform: "web", appVersion: "1" } }],
      ["/v1/auth/start", { email: "ann@example.com", pow, device: { name: "x".repeat(129), platform: "web", appVersion: "1" } }],
      ["/v1/auth/start", { email: "ann@example.com", pow }],
      ["/v1/auth/code", { flowId: body.flowId, code: 123456 }],
      ["/v1/auth/code", { flowId: body.flowId, code: "1".repeat(33) }],
      ["/v1/auth/code", { flowId: 7, code: "123456" }],
      ["/v1/auth/code", { flowId: "f".repeat(129), code: "123456" }],
      ["/v1/auth/code/email", { flowId: body.flowId, email: "bob@example.com" }],
      ["/v1/auth/login/finish", { flowId: body.flowId, device, transport: "cookie" }],
      ["/v1/auth/approval/status", []],
    ];
    for (const [path, request] of cases) {
      const answer = await call("POST", path, request);
      assert.equal(answer.status, 400, `${path} ${JSON.stringify(request)}`);
      assert.equal(answer.body.error.code, "bad_request");
    }
  });
});

describe("sign-up", () => {
  test("makes the account with its recovery escrow and a confirmed first session", async () => {
    const { session, user } = await signUp("ann@example.com", "Ann_1");
    assert.equal(user.username, "Ann_1");
    const me = await call("GET", "/v1/accounts/me", undefined, session.accessToken);
    assert.deepEqual(me.body, { ...user, hasPassword: false, hasRecoveryKey: true });
    const sessions = (await call("GET", "/v1/sessions", undefined, session.accessToken)).body.sessions;
    assert.equal(sessions.length, 1);
    assert.equal(sessions[0].confirmed, true);
    assert.equal(sessions[0].deviceName, device.name);
    assert.equal((await call("GET", "/v1/accounts/me/recovery-key", undefined, session.accessToken)).status, 200);
  });

  test("user names follow the rule and a taken one, in any case, answers 409 taken", async () => {
    await signUp("ann@example.com", "ann");
    const { flowId } = await verifyEmail("bob@example.com");
    const cases: [unknown, number, string][] = [
      ["ab", 400, "invalid_username"],
      ["a".repeat(33), 400, "invalid_username"],
      ["bad-name", 400, "invalid_username"],
      ["@bob", 400, "invalid_username"],
      [42, 400, "invalid_username"],
      ["ANN", 409, "taken"],
      ["bob_2", 204, ""],
    ];
    for (const [username, status, code] of cases) {
      const answer = await call("POST", "/v1/accounts/signup/username", { flowId, username });
      assert.equal(answer.status, status, String(username));
      if (code) assert.equal(answer.body.error.code, code);
    }
  });

  test("the recovery escrow must be 61 bytes starting with the format byte 1", async () => {
    const { flowId } = await verifyEmail("ann@example.com");
    await call("POST", "/v1/accounts/signup/username", { flowId, username: "ann" });
    const bytes = (length: number, first = 1) => Buffer.concat([Buffer.from([first]), Buffer.alloc(length - 1, 7)]).toString("base64url");
    for (const recoveryKey of [bytes(60), bytes(62), bytes(61, 2), `${bytes(61)}=`, undefined]) {
      const answer = await call("POST", "/v1/accounts/signup/complete", { flowId, recoveryKey, device, transport: "bearer" });
      assert.equal(answer.status, 400, String(recoveryKey));
    }
    const done = await call("POST", "/v1/accounts/signup/complete", { flowId, recoveryKey: bytes(61), device, transport: "bearer" });
    assert.equal(done.status, 200);
  });

  test("steps out of order answer wrong_step", async () => {
    const { body } = await start("ann@example.com");
    const early = await call("POST", "/v1/accounts/signup/complete", { flowId: body.flowId, recoveryKey: escrow(), device, transport: "bearer" });
    assert.equal(early.status, 409);
    assert.equal(early.body.error.code, "wrong_step");
    assert.equal((await finish(body.flowId)).body.error.code, "wrong_step");
  });
});

describe("sign-in of an existing account", () => {
  test("by code alone: a second session is not confirmed while a confirmed one exists", async () => {
    await signUp("ann@example.com", "ann");
    const second = await signInByCode("ann@example.com");
    assert.equal(second.confirmed, false);
    assert.equal(second.hasPassword, false);
    assert.equal(second.user.username, "ann");
    assert.equal(typeof second.session.refreshToken, "string");
    assert.equal("qrKey" in second, false);
  });

  test("with the authenticator: a current code or a backup code once", async () => {
    const { body: made } = await call("POST", "/test/accounts", { username: "ann", email: "ann@example.com", totp: true });
    const { secret, backupCodes } = made.totp;
    assert.match(secret, /^[A-Z2-7]+$/);
    const totp = (flowId: string, code: string) => call("POST", "/v1/auth/login/totp", { flowId, code });

    const first = await verifyEmail("ann@example.com");
    assert.equal(first.next, "totp");
    assert.equal((await finish(first.flowId)).body.error.code, "wrong_step", "the authenticator comes first");
    const current = (await call("POST", "/test/totp/code", { userId: made.user.id })).body.code;
    assert.equal((await totp(first.flowId, wrongCodeFor(current))).body.error.code, "invalid_code");
    assert.deepEqual((await totp(first.flowId, current)).body, { next: "finish" });
    assert.equal((await finish(first.flowId)).status, 200);

    const backup = backupCodes[0].toUpperCase().replace("-", " ");
    const second = await verifyEmail("ann@example.com");
    assert.deepEqual((await totp(second.flowId, backup)).body, { next: "finish" });
    const third = await verifyEmail("ann@example.com");
    const reused = await totp(third.flowId, backupCodes[0]);
    assert.equal(reused.body.error.code, "invalid_code");
    assert.equal(reused.body.error.remaining, 4);
    assert.deepEqual((await totp(third.flowId, backupCodes[1])).body, { next: "finish" });
  });

  test("a marked account starts afresh: a new recovery escrow, its password gone", async () => {
    const historyKey = Buffer.alloc(32, 1).toString("base64url");
    const { body: made } = await call("POST", "/test/accounts", { username: "ann", email: "ann@example.com", password: "correct horse battery", historyKey });
    await call("POST", "/test/fresh-start", { userId: made.user.id });
    const { flowId, next } = await verifyEmail("ann@example.com");
    assert.equal(next, "new_password");
    assert.equal((await finish(flowId)).body.error.code, "wrong_step");
    const recoveryKey = escrow();
    const done = await call("POST", "/v1/auth/login/new-password/finish", { flowId, recoveryKey, device, transport: "bearer" });
    assert.equal(done.status, 200);
    const token = done.body.session.accessToken;
    const me = (await call("GET", "/v1/accounts/me", undefined, token)).body;
    assert.equal(me.hasPassword, false);
    assert.equal(me.hasRecoveryKey, true);
    assert.equal((await call("GET", "/v1/accounts/me/recovery-key", undefined, token)).body.recoveryKey, recoveryKey);
    assert.equal((await verifyEmail("ann@example.com")).next, "finish", "the mark is used up");
  });
});
