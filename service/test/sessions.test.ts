import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { beforeEach, describe, test } from "node:test";
import { useService } from "./helpers.ts";
import { signInSteps } from "./sign-in-helpers.ts";

const { call, signedIn } = useService();
const { signInByCode } = signInSteps(call);

beforeEach(async () => {
  await call("POST", "/test/reset");
  await call("POST", "/test/pow", { difficulty: 4 });
});

const b64 = (length: number) => randomBytes(length).toString("base64url");

/** A confirmed first device and a second one signed in by e-mail code alone (unconfirmed). */
async function twoDevices() {
  const { body: made } = await call("POST", "/test/accounts", { username: "ann", email: "ann@example.com" });
  const second = await signInByCode("ann@example.com");
  const old = made.session.accessToken as string;
  const fresh = second.session.accessToken as string;
  const sessions = (await call("GET", "/v1/sessions", undefined, old)).body.sessions;
  return { made, old, fresh, oldId: sessions[0].id as string, freshId: sessions[1].id as string };
}

const post = (path: string, body: unknown, token: string) => call("POST", path, body, token);

describe("sessions", () => {
  test("the list shows each session's fields, current and confirmed", async () => {
    const { old, fresh, oldId, freshId } = await twoDevices();
    const seen = (await call("GET", "/v1/sessions", undefined, fresh)).body.sessions;
    assert.deepEqual(
      seen.map((s: Record<string, unknown>) => [s.id, s.current, s.confirmed, s.needsAnswer]),
      [[oldId, false, true, false], [freshId, true, false, true]],
    );
    assert.deepEqual(Object.keys(seen[1]).sort(), ["appVersion", "confirmed", "createdAt", "current", "deviceName", "id", "lastActive", "needsAnswer", "platform"]);
    assert.equal(seen[1].deviceName, "Chrome on Linux");
    assert.equal(seen[1].lastActive, "today");
    assert.ok(!Number.isNaN(Date.parse(seen[1].createdAt)));

    await call("POST", "/test/clock", { advanceSeconds: 8 * 24 * 3600 });
    const { accessToken } = (await call("POST", "/test/sessions/access-token", { username: "ann", sessionId: oldId })).body;
    const later = (await call("GET", "/v1/sessions", undefined, accessToken)).body.sessions;
    assert.deepEqual(later.map((s: { lastActive: string }) => s.lastActive), ["today", "this_month"]);
    assert.equal((await call("GET", "/v1/sessions", undefined, old)).status, 401, "the session's own token expired; the extra one works");
  });

  test("confirm and deny come only from a confirmed session of the same account", async () => {
    const { old, fresh, freshId } = await twoDevices();
    const mallory = await signedIn("mallory");
    assert.equal((await post(`/v1/sessions/${freshId}/confirm`, undefined, fresh)).status, 403, "not by itself");
    assert.equal((await post(`/v1/sessions/${freshId}/confirm`, undefined, mallory.session.accessToken)).status, 403);
    assert.equal((await post(`/v1/sessions/${freshId}/deny`, undefined, mallory.session.accessToken)).status, 403);
    assert.equal((await post("/v1/sessions/no-such-session/confirm", undefined, old)).status, 404);

    assert.equal((await post(`/v1/sessions/${freshId}/confirm`, undefined, old)).status, 204);
    const mine = (await call("GET", "/v1/sessions", undefined, fresh)).body.sessions[1];
    assert.equal(mine.confirmed, true);
    assert.equal(mine.needsAnswer, false);
  });

  test("a denied session ends at once", async () => {
    const { old, fresh, freshId } = await twoDevices();
    assert.equal((await post(`/v1/sessions/${freshId}/deny`, undefined, old)).status, 204);
    assert.equal((await call("GET", "/v1/accounts/me", undefined, fresh)).status, 401);
    assert.equal((await call("GET", "/v1/sessions", undefined, old)).body.sessions.length, 1);
  });
});

describe("history-key relay", () => {
  async function handOff() {
    const devices = await twoDevices();
    const request = { publicKey: b64(32), commit: b64(32) };
    assert.equal((await post("/v1/sessions/key-request", request, devices.fresh)).status, 204);
    return { ...devices, request };
  }
  const answerTo = (id: string, body: unknown, token: string) => post(`/v1/sessions/${id}/key-answer`, body, token);
  const sealTo = (id: string, body: unknown, token: string) => post(`/v1/sessions/${id}/history-key`, body, token);
  const poll = (token: string) => call("GET", "/v1/sessions/key-request", undefined, token);

  test("request, answer, reveal and the sealed key reach each side; the key only once confirmed", async () => {
    const { old, fresh, freshId, request } = await handOff();
    assert.deepEqual((await poll(fresh)).body, {});
    const listed = (await call("GET", "/v1/sessions", undefined, old)).body.sessions[1];
    assert.equal(listed.keyRequest, request.publicKey);
    assert.equal(listed.keyCommit, request.commit);
    assert.equal("keyRequest" in (await call("GET", "/v1/sessions", undefined, fresh)).body.sessions[1], false, "only a confirmed caller sees it");

    assert.equal((await post("/v1/sessions/key-reveal", { nonce: b64(16) }, fresh)).status, 404, "no reveal before an answer");
    const answer = b64(48);
    assert.equal((await answerTo(freshId, { answer, request: request.publicKey }, old)).status, 204);
    assert.equal((await answerTo(freshId, { answer: b64(48), request: request.publicKey }, old)).body.error.code, "already_answered");
    assert.deepEqual((await poll(fresh)).body, { answer });
    const nonce = b64(16);
    assert.equal((await post("/v1/sessions/key-reveal", { nonce }, fresh)).status, 204);
    assert.equal((await post("/v1/sessions/key-reveal", { nonce: b64(16) }, fresh)).status, 409);
    assert.equal((await call("GET", "/v1/sessions", undefined, old)).body.sessions[1].keyReveal, nonce);

    const sealed = b64(92);
    const early = await sealTo(freshId, { sealed, request: request.publicKey }, old);
    assert.equal(early.status, 409);
    assert.equal(early.body.error.code, "session_unconfirmed");
    await post(`/v1/sessions/${freshId}/confirm`, undefined, old);
    assert.equal((await sealTo(freshId, { sealed, request: request.publicKey }, old)).status, 204);
    assert.deepEqual((await poll(fresh)).body, { answer, reply: sealed });
  });

  test("a relay must name the target's current request; a new request starts clean", async () => {
    const { old, fresh, freshId, request } = await handOff();
    await post(`/v1/sessions/${freshId}/confirm`, undefined, old);
    const stale = await answerTo(freshId, { answer: b64(48), request: b64(32) }, old);
    assert.equal(stale.status, 409);
    assert.equal(stale.body.error.code, "key_request_changed");
    await answerTo(freshId, { answer: b64(48), request: request.publicKey }, old);

    const renewed = { publicKey: b64(32), commit: b64(32) };
    await post("/v1/sessions/key-request", renewed, fresh);
    assert.deepEqual((await poll(fresh)).body, {});
    assert.equal((await sealTo(freshId, { sealed: b64(92), request: request.publicKey }, old)).body.error.code, "key_request_changed");

    assert.equal((await call("DELETE", "/v1/sessions/key-request", undefined, fresh)).status, 204);
    assert.equal((await poll(fresh)).status, 404);
    assert.equal((await answerTo(freshId, { answer: b64(48), request: renewed.publicKey }, old)).body.error.code, "key_request_changed");
  });

  test("answers and relays only from a confirmed session of the same account; sizes are checked", async () => {
    const { made, old, fresh, freshId, request } = await handOff();
    const mallory = await signedIn("mallory");
    const third = (await call("POST", "/test/sessions", { userId: made.user.id })).body.accessToken;
    for (const token of [mallory.session.accessToken, third]) {
      assert.equal((await answerTo(freshId, { answer: b64(48), request: request.publicKey }, token)).status, 403);
      assert.equal((await sealTo(freshId, { sealed: b64(92), request: request.publicKey }, token)).status, 403);
    }
    const badBodies: [string, unknown, string][] = [
      ["/v1/sessions/key-request", { publicKey: b64(31), commit: b64(32) }, fresh],
      ["/v1/sessions/key-request", { publicKey: b64(32) }, fresh],
      [`/v1/sessions/${freshId}/key-answer`, { answer: b64(47), request: request.publicKey }, old],
      [`/v1/sessions/${freshId}/key-answer`, { answer: b64(48), request: 5 }, old],
      [`/v1/sessions/${freshId}/history-key`, { sealed: b64(91), request: request.publicKey }, old],
      ["/v1/sessions/key-reveal", { nonce: b64(17) }, fresh],
    ];
    for (const [path, body, token] of badBodies) assert.equal((await post(path, body, token)).status, 400, `${path} ${JSON.stringify(body)}`);
  });
});
