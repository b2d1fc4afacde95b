import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { useService } from "./helpers.ts";

const { call, signedIn } = useService();

beforeEach(() => call("POST", "/test/reset"));

describe("connections and blocks", () => {
  test("removing a connection ends it for both; an unknown or unconnected user is 404", async () => {
    const ann = await signedIn("ann");
    const bob = await signedIn("bob");
    const carol = await signedIn("carol");
    await call("POST", "/test/contacts", { userId: ann.user.id, otherId: bob.user.id });
    const token = ann.session.accessToken;
    assert.equal((await call("DELETE", `/v1/contacts/${carol.user.id}`, undefined, token)).status, 404);
    assert.equal((await call("DELETE", "/v1/contacts/nobody", undefined, token)).status, 404);
    assert.equal((await call("DELETE", `/v1/contacts/${bob.user.id}`, undefined, token)).status, 204);
    assert.deepEqual((await call("GET", "/v1/contacts", undefined, bob.session.accessToken)).body.contacts, []);
    assert.equal((await call("DELETE", `/v1/contacts/${bob.user.id}`, undefined, token)).status, 404);
  });

  test("the blocked list is the caller's own; unblocking twice is 404", async () => {
    const ann = await signedIn("ann");
    const bob = await signedIn("bob");
    const carol = await signedIn("carol");
    for (const other of [carol, bob]) await call("POST", "/test/blocks", { userId: ann.user.id, blockedId: other.user.id });
    const list = async (token: string) => (await call("GET", "/v1/blocks", undefined, token)).body.blocked;
    assert.deepEqual(await list(ann.session.accessToken), [
      { userId: carol.user.id, username: "carol" },
      { userId: bob.user.id, username: "bob" },
    ]);
    assert.deepEqual(await list(bob.session.accessToken), []);
    assert.equal((await call("DELETE", `/v1/blocks/${carol.user.id}`, undefined, bob.session.accessToken)).status, 404);
    assert.equal((await call("DELETE", `/v1/blocks/${carol.user.id}`, undefined, ann.session.accessToken)).status, 204);
    assert.equal((await call("DELETE", `/v1/blocks/${carol.user.id}`, undefined, ann.session.accessToken)).status, 404);
    assert.deepEqual(await list(ann.session.accessToken), [{ userId: bob.user.id, username: "bob" }]);
    assert.equal((await call("GET", "/v1/blocks")).status, 401);
  });
});

describe("account test controls", () => {
  test("a session's last activity, a notice of any kind and a pending approval", async () => {
    const ann = await signedIn("ann");
    const token = ann.session.accessToken;
    const other = (await call("POST", "/test/sessions", { userId: ann.user.id })).body.accessToken as string;
    const otherId = (await call("GET", "/v1/sessions", undefined, token)).body.sessions[1].id;
    assert.equal((await call("POST", "/test/sessions/last-active", { sessionId: otherId, daysAgo: 40 })).status, 204);
    assert.deepEqual((await call("GET", "/v1/sessions", undefined, token)).body.sessions.map((s: { lastActive: string }) => s.lastActive), ["today", "older"]);
    assert.equal((await call("POST", "/test/sessions/last-active", { sessionId: otherId, daysAgo: 90 })).status, 204);
    assert.equal((await call("GET", "/v1/accounts/me", undefined, other)).status, 401, "past the unused-session limit");

    assert.equal((await call("POST", "/test/session-events", { userId: ann.user.id, kind: "passkey_added" })).status, 204);
    assert.deepEqual((await call("GET", "/v1/sessions/events", undefined, token)).body.events.map((e: { kind: string }) => e.kind), [
      "passkey_added",
      "session_terminated",
    ]);

    const device = { name: "Firefox on Linux", platform: "web", appVersion: "0.1.0" };
    const { approvalId, number } = (await call("POST", "/test/approvals", { userId: ann.user.id, device })).body;
    assert.deepEqual((await call("GET", "/v1/auth/approvals", undefined, token)).body.approvals, [{ id: approvalId, deviceName: device.name, platform: "web" }]);
    assert.equal((await call("POST", `/v1/auth/approvals/${approvalId}`, { number }, token)).status, 204);
    assert.equal((await call("POST", "/test/approvals", { userId: "nobody" })).status, 400);
  });
});
