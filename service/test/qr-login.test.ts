import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { beforeEach, describe, test } from "node:test";
import { useService } from "./helpers.ts";
import { device, signInSteps } from "./sign-in-helpers.ts";

const { call, signedIn } = useService();
const { proofOfWork, finish } = signInSteps(call);

beforeEach(async () => {
  await call("POST", "/test/reset");
  await call("POST", "/test/pow", { difficulty: 4 });
});

async function startQr() {
  const started = await call("POST", "/v1/auth/qr/start", { pow: await proofOfWork("qr"), device });
  assert.equal(started.status, 200);
  assert.match(started.body.qrToken, /^[A-Za-z0-9_-]{43}$/);
  return started.body as { flowId: string; qrToken: string };
}

const status = (flowId: string) => call("POST", "/v1/auth/qr/status", { flowId });
const approve = (body: unknown, token: string) => call("POST", "/v1/auth/qr/approve", body, token);

describe("QR login", () => {
  test("an approval with key signs in confirmed and relays the key as qrKey", async () => {
    const approver = await signedIn("ann");
    const token = approver.session.accessToken;
    const { flowId, qrToken } = await startQr();
    assert.deepEqual((await status(flowId)).body, { status: "waiting" });
    assert.deepEqual((await call("POST", "/v1/auth/qr/peek", { qrToken }, token)).body, { deviceName: device.name, platform: "web" });

    const key = randomBytes(60).toString("base64url");
    assert.equal((await approve({ qrToken, key }, token)).status, 204);
    assert.deepEqual((await status(flowId)).body, { status: "approved", next: "finish" });
    assert.equal((await approve({ qrToken }, token)).body.error.code, "approval_gone", "a token approves once");
    const done = await finish(flowId);
    assert.equal(done.body.user.id, approver.user.id);
    assert.equal(done.body.confirmed, true);
    assert.equal(done.body.qrKey, key);
    assert.equal((await finish(flowId)).body.error.code, "flow_expired");
  });

  test("without key there is no qrKey; a marked account starts afresh", async () => {
    const approver = await signedIn("ann");
    await call("POST", "/test/fresh-start", { userId: approver.user.id });
    const { flowId, qrToken } = await startQr();
    await approve({ qrToken }, approver.session.accessToken);
    assert.deepEqual((await status(flowId)).body, { status: "approved", next: "new_password" });
    assert.equal((await finish(flowId)).body.error.code, "wrong_step");
  });

  test("a refresh replaces the token: the old one no longer peeks or approves", async () => {
    const { session } = await signedIn("ann");
    const { flowId, qrToken } = await startQr();
    const refreshed = (await call("POST", "/v1/auth/qr/refresh", { flowId })).body.qrToken;
    assert.notEqual(refreshed, qrToken);
    assert.equal((await call("POST", "/v1/auth/qr/peek", { qrToken }, session.accessToken)).body.error.code, "approval_gone");
    assert.equal((await approve({ qrToken }, session.accessToken)).body.error.code, "approval_gone");
    assert.equal((await approve({ qrToken: refreshed }, session.accessToken)).status, 204);
  });

  test("a token lasts 2 minutes and the flow 10", async () => {
    const { session } = await signedIn("ann");
    const { flowId, qrToken } = await startQr();
    await call("POST", "/test/clock", { advanceSeconds: 121 });
    assert.equal((await approve({ qrToken }, session.accessToken)).body.error.code, "approval_gone");
    await call("POST", "/test/clock", { advanceSeconds: 480 });
    assert.equal((await status(flowId)).body.error.code, "flow_expired");
    assert.equal((await call("POST", "/v1/auth/qr/refresh", { flowId })).body.error.code, "flow_expired");
  });

  test("approval needs a confirmed session; peek and approve need one at all; bodies are checked", async () => {
    const ann = await signedIn("ann");
    const unconfirmed = (await call("POST", "/test/sessions", { userId: ann.user.id })).body.accessToken;
    const { flowId, qrToken } = await startQr();
    assert.equal((await call("POST", "/v1/auth/qr/peek", { qrToken })).status, 401);
    const refused = await approve({ qrToken }, unconfirmed);
    assert.equal(refused.status, 403);
    assert.equal(refused.body.error.code, "not_confirmed");
    for (const body of [{ qrToken: qrToken.slice(1) }, { qrToken, key: randomBytes(59).toString("base64url") }, { qrToken, key: 7 }]) {
      assert.equal((await approve(body, ann.session.accessToken)).status, 400, JSON.stringify(body));
    }
    assert.deepEqual((await status(flowId)).body, { status: "waiting" });
  });
});
