import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { useService } from "./helpers.ts";
import { signInSteps } from "./sign-in-helpers.ts";

const { call } = useService();
const { start, codeOf, finish } = signInSteps(call);

beforeEach(async () => {
  await call("POST", "/test/reset");
  await call("POST", "/test/pow", { difficulty: 4 });
});

/** An account with a confirmed device, and a new device's e-mail start waiting for its approval. */
async function waitingLogin(email = "ann@example.com", username = "ann") {
  const { body: made } = await call("POST", "/test/accounts", { username, email });
  const token = made.session.accessToken as string;
  const started = (await start(email)).body as { flowId: string; number: number };
  const listed = (await call("GET", "/v1/auth/approvals", undefined, token)).body.approvals;
  return { made, token, started, approval: listed[0] as { id: string; deviceName: string; platform: string } };
}

const status = (flowId: string) => call("POST", "/v1/auth/approval/status", { flowId });
const answer = (id: string, number: number, token: string) => call("POST", `/v1/auth/approvals/${id}`, { number }, token);

describe("approval by number", () => {
  test("the right number approves: a new flow id, and the finish gives a confirmed session", async () => {
    const { token, started, approval } = await waitingLogin();
    assert.ok(started.number >= 10 && started.number <= 99);
    assert.equal(approval.deviceName, "Chrome on Linux");
    assert.equal(approval.platform, "web");
    assert.deepEqual((await status(started.flowId)).body, { status: "waiting" });

    assert.equal((await answer(approval.id, started.number, token)).status, 204);
    const approved = (await status(started.flowId)).body;
    assert.equal(approved.status, "approved");
    assert.equal(approved.next, "finish");
    assert.notEqual(approved.flowId, started.flowId);
    assert.deepEqual((await call("GET", "/v1/auth/approvals", undefined, token)).body, { approvals: [] });
    const done = await finish(approved.flowId);
    assert.equal(done.body.confirmed, true);
    assert.equal((await answer(approval.id, started.number, token)).body.error.code, "approval_gone");
  });

  test("a wrong number stops the approval; the new device sees it denied and can still use its code", async () => {
    const { token, started, approval } = await waitingLogin();
    const wrong = await answer(approval.id, started.number === 99 ? 98 : started.number + 1, token);
    assert.equal(wrong.status, 400);
    assert.equal(wrong.body.error.code, "wrong_number");
    assert.deepEqual((await status(started.flowId)).body, { status: "denied" });
    assert.equal((await answer(approval.id, started.number, token)).body.error.code, "approval_gone");
    const code = await call("POST", "/v1/auth/code", { flowId: started.flowId, code: await codeOf("ann@example.com") });
    assert.equal(code.body.next, "finish");
    assert.equal((await finish(code.body.flowId)).body.confirmed, false, "a code alone does not confirm");
  });

  test("a refusal denies the login; the authenticator still follows an approval", async () => {
    const refused = await waitingLogin();
    assert.equal((await call("POST", `/v1/auth/approvals/${refused.approval.id}/deny`, undefined, refused.token)).status, 204);
    assert.deepEqual((await status(refused.started.flowId)).body, { status: "denied" });

    const { body: made } = await call("POST", "/test/accounts", { username: "bob", email: "bob@example.com", totp: true });
    const started = (await start("bob@example.com")).body;
    const [approval] = (await call("GET", "/v1/auth/approvals", undefined, made.session.accessToken)).body.approvals;
    await answer(approval.id, started.number, made.session.accessToken);
    assert.equal((await status(started.flowId)).body.next, "totp");
  });

  test("only a confirmed session of the same account may answer; others get 403", async () => {
    const { made, started, approval } = await waitingLogin();
    const { body: other } = await call("POST", "/test/accounts", { username: "mallory" });
    const unconfirmed = (await call("POST", "/test/sessions", { userId: made.user.id })).body.accessToken;
    assert.deepEqual((await call("GET", "/v1/auth/approvals", undefined, unconfirmed)).body, { approvals: [] });
    assert.deepEqual((await call("GET", "/v1/auth/approvals", undefined, other.session.accessToken)).body, { approvals: [] });
    for (const token of [other.session.accessToken, unconfirmed]) {
      assert.equal((await answer(approval.id, started.number, token)).status, 403);
      assert.equal((await call("POST", `/v1/auth/approvals/${approval.id}/deny`, undefined, token)).status, 403);
    }
    assert.equal((await answer(approval.id, started.number, "")).status, 401);
    assert.deepEqual((await status(started.flowId)).body, { status: "waiting" });
  });

  test("an account without a confirmed session offers no number", async () => {
    const { body: made } = await call("POST", "/test/accounts", { username: "ann", email: "ann@example.com" });
    await call("POST", "/test/sessions/revoke", { userId: made.user.id });
    assert.equal((await start("ann@example.com")).body.number, 0);
  });

  test("malformed numbers answer 400", async () => {
    const { token, approval } = await waitingLogin();
    for (const number of ["42", 4.2, -1, 100, null]) {
      const answered = await answer(approval.id, number as number, token);
      assert.equal(answered.status, 400, String(number));
      assert.equal(answered.body.error.code, "bad_request");
    }
  });
});
