import assert from "node:assert/strict";
import { beforeEach, test } from "node:test";
import { useService } from "./helpers.ts";

const { call, signedIn } = useService();

beforeEach(() => call("POST", "/test/reset"));

test("privacy settings and account limits are read with the access token", async () => {
  const { session } = await signedIn();
  const privacy = await call("GET", "/v1/privacy", undefined, session.accessToken);
  assert.equal(typeof privacy.body.readReceipts, "boolean");
  assert.ok(["everyone", "connections", "nobody"].includes(privacy.body.forwards));
  const info = await call("GET", "/v1/premium", undefined, session.accessToken);
  assert.deepEqual(info.body.values, { max_file_bytes: 268_435_456, bio_chars: 300 });
  assert.deepEqual(info.body.mine, {});
  assert.equal((await call("GET", "/v1/premium")).status, 401);
});

test("badge settings are replaced whole and come back as mine", async () => {
  const { session } = await signedIn();
  const put = (body: unknown) => call("PUT", "/v1/premium/me", body, session.accessToken);
  assert.equal((await put({ emojiStatus: "🦉", glow: true, ownLabel: "owl" })).status, 204);
  assert.equal((await put({ colour: "teal" })).status, 204);
  const info = await call("GET", "/v1/premium", undefined, session.accessToken);
  assert.deepEqual(info.body.mine, { colour: "teal" });

  for (const bad of [{ glow: "yes" }, { ownLabel: "x".repeat(21) }, { emojiStatus: 5 }]) {
    assert.equal((await put(bad)).status, 400, JSON.stringify(bad));
  }
  assert.deepEqual((await call("GET", "/v1/premium", undefined, session.accessToken)).body.mine, { colour: "teal" });
});
