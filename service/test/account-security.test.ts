import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { beforeEach, describe, test } from "node:test";
import { client, ready } from "@serenity-kit/opaque";
import * as OTPAuth from "otpauth";
import { OPAQUE_KEY_STRETCHING, sealWithExportKey } from "../src/testing/test-accounts.ts";
import { useService } from "./helpers.ts";
import { signInSteps } from "./sign-in-helpers.ts";

await ready;
const { call, signedIn } = useService();
const { codeOf, signInByCode, verifyEmail } = signInSteps(call);

beforeEach(async () => {
  await call("POST", "/test/reset");
  await call("POST", "/test/pow", { difficulty: 4 });
});

const PASSWORD = "correct horse battery staple";
const historyKey = randomBytes(32);
const post = (path: string, body: unknown, token: string) => call("POST", path, body, token);

async function ann(extra: Record<string, unknown> = {}) {
  const { body } = await call("POST", "/test/accounts", {
    username: "ann",
    email: "ann@example.com",
    password: PASSWORD,
    historyKey: historyKey.toString("base64url"),
    ...extra,
  });
  return { userId: body.user.id as string, token: body.session.accessToken as string, totp: body.totp as { secret: string; backupCodes: string[] } | undefined };
}

/** The client's OPAQUE login against `start`/`finish`; `wrong` when the password does not open it. */
async function opaqueLogin(base: string, token: string, password: string) {
  const started = client.startLogin({ password });
  const start = await post(`${base}/start`, { ke1: started.startLoginRequest }, token);
  if (start.status !== 200) return { start };
  const login = client.finishLogin({ password, clientLoginState: started.clientLoginState, loginResponse: start.body.ke2, keyStretching: OPAQUE_KEY_STRETCHING });
  // A wrong password fails on the client; the service sees a finish that proves nothing.
  const ke3 = login?.finishLoginRequest ?? randomBytes(64).toString("base64url");
  const finish = await post(`${base}/finish`, { flowId: start.body.flowId, ke3 }, token);
  return { start, finish, exportKey: login?.exportKey };
}

async function reauthToken(token: string, password = PASSWORD): Promise<string> {
  const { finish } = await opaqueLogin("/v1/auth/reauth", token, password);
  assert.equal(finish?.status, 200);
  return finish!.body.reauthToken;
}

/** A password change as the web client makes it; answers the change's finish. */
async function changePassword(token: string, reauth: string, password: string) {
  const started = client.startRegistration({ password });
  const start = await post("/v1/accounts/me/password/start", { reauthToken: reauth, registrationRequest: started.registrationRequest }, token);
  if (start.status !== 200) return start;
  const done = client.finishRegistration({
    password,
    registrationResponse: start.body.registrationResponse,
    clientRegistrationState: started.clientRegistrationState,
    keyStretching: OPAQUE_KEY_STRETCHING,
  });
  const escrow = sealWithExportKey(historyKey, done.exportKey);
  return post("/v1/accounts/me/password/finish", { flowId: start.body.flowId, registrationRecord: done.registrationRecord, historyKey: escrow }, token);
}

const totpCode = (secret: string) => new OTPAuth.TOTP({ secret: OTPAuth.Secret.fromBase32(secret) }).generate();

describe("re-authentication", () => {
  test("by password: 3 tries per 15 minutes, each failure a notice; a success gives the tries back", async () => {
    const { token } = await ann();
    const wrong = await opaqueLogin("/v1/auth/reauth", token, "not it");
    assert.deepEqual([wrong.start.body.left, wrong.finish?.status, wrong.finish?.body.error], [2, 400, { code: "invalid_password", message: "The password is not correct.", remaining: 2 }]);
    await reauthToken(token);
    for (const left of [2, 1, 0]) assert.equal((await opaqueLogin("/v1/auth/reauth", token, "nope")).start.body.left, left);
    const refused = (await opaqueLogin("/v1/auth/reauth", token, PASSWORD)).start;
    assert.equal(refused.status, 429);
    assert.ok(Number(refused.headers.get("retry-after")) > 0);
    await call("POST", "/test/clock", { advanceSeconds: 15 * 60 + 1 });
    const { accessToken } = (await call("POST", "/test/sessions/access-token", { username: "ann" })).body;
    await reauthToken(accessToken);
    const kinds = (await call("GET", "/v1/sessions/events", undefined, accessToken)).body.events.map((e: { kind: string }) => e.kind);
    assert.deepEqual(kinds, ["password_failed", "password_failed", "password_failed", "password_failed"]);
  });

  test("a token is single-use, lasts 5 minutes and works only for its own session", async () => {
    const { userId, token } = await ann();
    const other = (await call("POST", "/test/sessions", { userId })).body.accessToken as string;
    await call("POST", "/test/sessions/confirm", { accessToken: other, confirmed: true });
    const mallory = await signedIn("mallory");
    const reauth = await reauthToken(token);
    for (const foreign of [other, mallory.session.accessToken]) {
      const answer = await post("/v1/accounts/me/delete", { reauthToken: reauth }, foreign);
      assert.deepEqual([answer.status, answer.body.error.code], [403, "reauth_required"]);
    }
    assert.equal((await changePassword(token, reauth, "a new password")).status, 204, "a foreign use does not spend it");
    assert.equal((await changePassword(token, reauth, "another one")).body.error.code, "reauth_required");

    const late = await reauthToken(token, "a new password");
    await call("POST", "/test/clock", { advanceSeconds: 5 * 60 });
    const { accessToken } = (await call("POST", "/test/sessions/access-token", { username: "ann", sessionId: (await call("GET", "/v1/sessions", undefined, other)).body.sessions[0].id })).body;
    assert.equal((await post("/v1/accounts/me/delete", { reauthToken: late }, accessToken)).body.error.code, "reauth_required");
    assert.equal((await post("/v1/accounts/me/delete", { reauthToken: 5 }, accessToken)).status, 400);
  });

  test("by e-mail code: only the account's address, 5 wrong codes end the flow", async () => {
    const { token } = await ann();
    assert.equal((await post("/v1/auth/reauth/email/start", { email: "bob@example.com" }, token)).body.error.code, "wrong_email");
    const { flowId } = (await post("/v1/auth/reauth/email/start", { email: " Ann@Example.com " }, token)).body;
    const code = await codeOf("ann@example.com");
    const wrong = code === "000000" ? "111111" : "000000";
    for (const remaining of [4, 3, 2, 1]) assert.equal((await post("/v1/auth/reauth/email/finish", { flowId, code: wrong }, token)).body.error.remaining, remaining);
    assert.equal((await post("/v1/auth/reauth/email/finish", { flowId, code }, token)).status, 200);
    assert.equal((await post("/v1/auth/reauth/email/finish", { flowId, code }, token)).status, 410, "the flow ends with its token");

    const again = (await post("/v1/auth/reauth/email/start", { email: "ann@example.com" }, token)).body.flowId;
    for (let i = 0; i < 5; i++) await post("/v1/auth/reauth/email/finish", { flowId: again, code: wrong }, token);
    assert.equal((await post("/v1/auth/reauth/email/finish", { flowId: again, code: await codeOf("ann@example.com") }, token)).status, 410);
  });
});

describe("password and e-mail changes", () => {
  test("the new password's record and escrow replace the old ones", async () => {
    const { token } = await ann();
    assert.equal((await changePassword(token, await reauthToken(token), "a new password")).status, 204);
    const old = await opaqueLogin("/v1/auth/unlock/password", token, PASSWORD);
    assert.equal(old.finish?.status, 400);
    const fresh = await opaqueLogin("/v1/auth/unlock/password", token, "a new password");
    assert.equal(fresh.finish?.status, 200);
    const events = (await call("GET", "/v1/sessions/events", undefined, token)).body.events.map((e: { kind: string }) => e.kind);
    assert.ok(events.includes("password_changed"));
    const bad = await post("/v1/accounts/me/password/finish", { flowId: "x", registrationRecord: "AAAA", historyKey: "AAAA" }, token);
    assert.equal(bad.status, 400, "the escrow is checked before the flow");
  });

  test("an e-mail change needs the code sent to each address", async () => {
    const { token } = await ann();
    await signedIn("bob");
    await call("POST", "/test/accounts", { username: "carol", email: "carol@example.com" });
    // Refused starts leave the token unspent.
    const reauth = await reauthToken(token);
    const start = async (currentEmail: string, newEmail: string) => post("/v1/accounts/me/email/start", { reauthToken: reauth, currentEmail, newEmail }, token);
    assert.equal((await start("other@example.com", "new@example.com")).body.error.code, "wrong_email");
    assert.equal((await start("ann@example.com", "carol@example.com")).body.error.code, "email_taken");
    assert.equal((await start("ann@example.com", "ANN@example.com")).status, 400);

    const { flowId } = (await start("ann@example.com", "New@Example.com")).body;
    const currentCode = await codeOf("ann@example.com");
    const newCode = await codeOf("new@example.com");
    const verify = (body: Record<string, string>) => post("/v1/accounts/me/email/verify", { flowId, ...body }, token);
    assert.equal((await verify({ currentCode, newCode: currentCode === newCode ? "x" : currentCode })).body.error.code, "invalid_code");
    assert.equal((await verify({ currentCode: newCode === currentCode ? "x" : newCode, newCode })).body.error.remaining, 3);
    assert.equal((await verify({ currentCode, newCode })).status, 204);

    const second = await signInByCode("new@example.com");
    assert.equal(second.user.username, "ann", "the new address signs in to the account");
  });
});

describe("authenticator", () => {
  test("set-up, state, backup codes each once, and turning off", async () => {
    const { token } = await ann();
    assert.deepEqual((await call("GET", "/v1/totp", undefined, token)).body, { enabled: false, backupCodesRemaining: 0 });
    const setup = (await post("/v1/totp/setup", undefined, token)).body;
    assert.match(setup.uri, /^otpauth:\/\/totp\/Velmor:ann\?/);
    assert.ok(setup.uri.includes(`secret=${setup.secret}`));
    assert.equal((await post("/v1/totp/enable", { flowId: setup.flowId, code: "12345x" }, token)).body.error.code, "invalid_code");
    const enabled = await post("/v1/totp/enable", { flowId: setup.flowId, code: totpCode(setup.secret) }, token);
    assert.equal(enabled.body.backupCodes.length, 10);
    assert.equal(new Set(enabled.body.backupCodes).size, 10);
    assert.equal((await post("/v1/totp/setup", undefined, token)).body.error.code, "totp_enabled");

    const [first, second] = enabled.body.backupCodes as string[];
    const renewed = await post("/v1/totp/backup-codes", { code: first }, token);
    assert.equal(renewed.body.backupCodes.length, 10);
    assert.equal((await post("/v1/totp/backup-codes", { code: second }, token)).body.error.code, "invalid_code", "the old codes are gone");
    const [fresh] = renewed.body.backupCodes as string[];
    assert.equal((await post("/v1/totp/disable", { code: fresh!.toUpperCase() }, token)).status, 204);
    assert.deepEqual((await call("GET", "/v1/totp", undefined, token)).body, { enabled: false, backupCodesRemaining: 0 });
    assert.equal((await post("/v1/totp/disable", { code: fresh }, token)).body.error.code, "totp_disabled");
  });

  test("a backup code works once; 5 wrong codes in 15 minutes are 429", async () => {
    const { token, totp } = await ann({ totp: true });
    const [code] = totp!.backupCodes;
    const { flowId, next } = await verifyEmail("ann@example.com");
    assert.equal(next, "totp");
    assert.equal((await call("POST", "/v1/auth/login/totp", { flowId, code })).status, 200, "a sign-in uses it up");
    assert.equal((await call("GET", "/v1/totp", undefined, token)).body.backupCodesRemaining, 9);
    assert.equal((await post("/v1/totp/disable", { code }, token)).body.error.remaining, 4, "the second use is a wrong code");
    for (const remaining of [3, 2, 1, 0]) assert.equal((await post("/v1/totp/disable", { code: "000000" }, token)).body.error.remaining, remaining);
    const refused = await post("/v1/totp/disable", { code: totpCode(totp!.secret) }, token);
    assert.equal(refused.status, 429);
    await call("POST", "/test/clock", { advanceSeconds: 15 * 60 });
    const { accessToken } = (await call("POST", "/test/sessions/access-token", { username: "ann" })).body;
    const code2 = (await call("POST", "/test/totp/code", { username: "ann" })).body.code;
    assert.equal((await post("/v1/totp/disable", { code: code2, reauthToken: await reauthToken(accessToken) }, accessToken)).status, 204);
  });
});

describe("deletion", () => {
  test("the account goes with its sessions, devices, profile, contacts and address", async () => {
    const { userId, token } = await ann();
    const bob = await signedIn("bob");
    assert.equal((await call("POST", "/test/contacts", { userId, otherId: bob.user.id })).status, 204);
    await call("PUT", "/v1/profiles/me/segments/name", { blob: randomBytes(40).toString("base64url") }, token);
    assert.equal((await post("/v1/accounts/me/delete", {}, token)).status, 400);
    assert.equal((await post("/v1/accounts/me/delete", { reauthToken: await reauthToken(token) }, token)).status, 204);
    assert.equal((await call("GET", "/v1/accounts/me", undefined, token)).status, 401);
    assert.equal((await call("GET", `/v1/profiles/${userId}`, undefined, bob.session.accessToken)).status, 404);
    assert.deepEqual((await call("GET", "/v1/contacts", undefined, bob.session.accessToken)).body.contacts, []);
    const again = await call("POST", "/test/accounts", { username: "ann", email: "ann@example.com" });
    assert.equal(again.status, 200, "the name and the address are free again");
  });
});

describe("an unconfirmed session", () => {
  test("may not re-authenticate, change the account's security or delete it", async () => {
    await ann();
    const { session } = await signInByCode("ann@example.com");
    for (const [method, path, body] of [
      ["POST", "/v1/auth/reauth/start", { ke1: "AAAA" }],
      ["POST", "/v1/auth/reauth/finish", { flowId: "x", ke3: "AAAA" }],
      ["POST", "/v1/auth/reauth/email/start", { email: "ann@example.com" }],
      ["POST", "/v1/auth/reauth/email/finish", { flowId: "x", code: "123456" }],
      ["POST", "/v1/accounts/me/password/start", { reauthToken: "x", registrationRequest: "AAAA" }],
      ["POST", "/v1/accounts/me/password/finish", {}],
      ["POST", "/v1/accounts/me/email/start", {}],
      ["POST", "/v1/accounts/me/email/verify", {}],
      ["POST", "/v1/accounts/me/delete", { reauthToken: "x" }],
      ["GET", "/v1/totp", undefined],
      ["POST", "/v1/totp/setup", undefined],
      ["POST", "/v1/totp/enable", {}],
      ["POST", "/v1/totp/disable", { code: "123456" }],
      ["POST", "/v1/totp/backup-codes", { code: "123456" }],
    ] as const) {
      const answer = await call(method, path, body, session.accessToken);
      assert.deepEqual([answer.status, answer.body?.error.code], [403, "not_confirmed"], path);
    }
  });
});
