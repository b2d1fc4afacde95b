import assert from "node:assert/strict";
import { test } from "node:test";
import { ok, Router } from "../src/http.ts";

test("the router matches exact segments before parameters and decodes parameters", () => {
  const router = new Router()
    .add("GET", "/v1/devices/of/{userId}", () => ok("of"))
    .add("GET", "/v1/devices/me", () => ok("me"))
    .add("GET", "/v1/devices/{deviceId}", () => ok("one"))
    .add("POST", "/v1/chats/{chatId}/messages/{messageId}", () => ok("message"));
  const cases: [string, string, string | undefined, Record<string, string>?][] = [
    ["GET", "/v1/devices/me", "me", {}],
    ["GET", "/v1/devices/d%2F1", "one", { deviceId: "d/1" }],
    ["GET", "/v1/devices/of/u%20x", "of", { userId: "u x" }],
    ["POST", "/v1/chats/c1/messages/m2", "message", { chatId: "c1", messageId: "m2" }],
    ["GET", "/v1/devices/", undefined],
    ["GET", "/v1/devices/of/u/extra", undefined],
    ["GET", "/v1/devices/%E0%A4%A", undefined],
    ["DELETE", "/v1/devices/me", undefined],
  ];
  for (const [method, path, body, params] of cases) {
    const match = router.find(method, path);
    assert.equal(match ? (match.handler({} as never) as { body: unknown }).body : undefined, body, `${method} ${path}`);
    if (params) assert.deepEqual(match?.params, params, path);
  }
  assert.equal(router.hasPath("/v1/devices/me"), true);
  assert.equal(router.hasPath("/v1/nothing"), false);
});
