import assert from "node:assert/strict";
import { once } from "node:events";
import { request } from "node:http";
import { beforeEach, describe, test } from "node:test";
import { useService } from "./helpers.ts";

const service = useService();
const { call, signedIn } = service;

beforeEach(() => call("POST", "/test/reset"));

describe("fault injection", () => {
  const cases = [
    {
      name: "error body with Retry-After and remaining",
      fault: { status: 429, code: "rate_limited", message: "Slow down.", retryAfter: 120, remaining: 2 },
      status: 429,
      body: { error: { code: "rate_limited", message: "Slow down.", remaining: 2 } },
      retryAfter: "120",
    },
    {
      name: "remaining as text is passed through as given",
      fault: { status: 400, code: "wrong_code", message: "Wrong.", remaining: "2" },
      status: 400,
      body: { error: { code: "wrong_code", message: "Wrong.", remaining: "2" } },
      retryAfter: null,
    },
    {
      name: "a raw HTML body",
      fault: { status: 500, rawBody: "<html>oops</html>" },
      status: 500,
      body: "<html>oops</html>",
      retryAfter: null,
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      await call("POST", "/test/faults", { path: "/v1/accounts/me", ...c.fault });
      const answer = await call("GET", "/v1/accounts/me");
      assert.equal(answer.status, c.status);
      assert.deepEqual(answer.body, c.body);
      assert.equal(answer.headers.get("retry-after"), c.retryAfter);
    });
  }

  test("a fault hits as many matching requests as asked, then the operation works again", async () => {
    const { session } = await signedIn();
    await call("POST", "/test/faults", { method: "GET", path: "/v1/accounts/me", status: 503, times: 2 });
    assert.equal((await call("POST", "/v1/auth/logout", undefined, "x")).status, 401); // other path untouched
    const statuses = [];
    for (let i = 0; i < 3; i++) statuses.push((await call("GET", "/v1/accounts/me", undefined, session.accessToken)).status);
    assert.deepEqual(statuses, [503, 503, 200]);
  });

  test("a dropped connection gets no answer", async () => {
    await call("POST", "/test/faults", { path: "/v1/auth/logout", drop: true });
    await assert.rejects(call("POST", "/v1/auth/logout"));
  });
});

test("the request log records API requests with their authorization and persona", async () => {
  const { session } = await signedIn();
  await call("GET", "/v1/accounts/me", undefined, session.accessToken);
  const url = new URL("/v1/privacy", service.url());
  const sent = request(url, { headers: { "X-Persona": "p-1" } }).end();
  const [response] = await once(sent, "response");
  response.resume();
  await once(response, "end");
  const log = (await call("GET", "/test/requests")).body;
  assert.deepEqual(log, [
    { method: "GET", path: "/v1/accounts/me", authorized: true, persona: null },
    { method: "GET", path: "/v1/privacy", authorized: false, persona: "p-1" },
  ]);
});

test("reset forgets accounts, sessions and time travel", async () => {
  const { session } = await signedIn();
  await call("POST", "/test/clock", { advanceSeconds: 10_000 });
  await call("POST", "/test/reset");
  assert.equal((await call("GET", "/v1/accounts/me", undefined, session.accessToken)).status, 401);
  const fresh = await signedIn();
  assert.equal((await call("GET", "/v1/accounts/me", undefined, fresh.session.accessToken)).status, 200);
});

test("a delay fault answers late with the operation's own answer, or with the chosen one", async () => {
  const { user, session } = await signedIn();
  await call("POST", "/test/faults", { path: "/v1/accounts/me", delayMs: 300 });
  let started = Date.now();
  const late = await call("GET", "/v1/accounts/me", undefined, session.accessToken);
  assert.ok(Date.now() - started >= 290);
  assert.deepEqual(late.body, user);

  await call("POST", "/test/faults", { path: "/v1/accounts/me", delayMs: 300, status: 503, code: "unavailable" });
  started = Date.now();
  const failed = await call("GET", "/v1/accounts/me", undefined, session.accessToken);
  assert.ok(Date.now() - started >= 290);
  assert.equal(failed.status, 503);
  assert.equal((await call("GET", "/v1/accounts/me", undefined, session.accessToken)).status, 200);
});
