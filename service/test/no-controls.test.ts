import assert from "node:assert/strict";
import { test } from "node:test";
import { useService } from "./helpers.ts";

const { call } = useService({ testControls: false });

test("without the test flag there are no test controls", async () => {
  for (const [method, path] of [["POST", "/test/reset"], ["POST", "/test/accounts"], ["POST", "/test/faults"], ["GET", "/test/requests"]] as const) {
    const answer = await call(method, path, method === "POST" ? { username: "alice", path: "/v1/accounts/me" } : undefined);
    assert.equal(answer.status, 404, path);
  }
});
