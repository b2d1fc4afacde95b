import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { beforeEach, test } from "node:test";
import { useService } from "./helpers.ts";

const { call, signedIn } = useService();

beforeEach(async () => {
  await call("POST", "/test/reset");
});

const blob = () => ({ blob: randomBytes(60).toString("base64url") });

test("only a confirmed session writes the profile; an unconfirmed one still reads it", async () => {
  const ann = await signedIn("ann");
  const photo = (await call("POST", "/v1/profiles/me/photos", blob(), ann.session.accessToken)).body.id as string;
  const fresh = (await call("POST", "/test/sessions", { userId: ann.user.id })).body.accessToken as string;
  const writes: [string, string, unknown?][] = [
    ["PUT", "/v1/profiles/me/segments/bio", blob()],
    ["DELETE", "/v1/profiles/me/segments/bio"],
    ["POST", "/v1/profiles/me/photos", blob()],
    ["PUT", `/v1/profiles/me/photos/${photo}/current`],
    ["DELETE", `/v1/profiles/me/photos/${photo}`],
  ];
  for (const [method, path, body] of writes) {
    const answer = await call(method, path, body, fresh);
    assert.equal(answer.status, 403, `${method} ${path}`);
    assert.equal(answer.body.error.code, "not_confirmed");
  }
  assert.equal((await call("GET", `/v1/profiles/${ann.user.id}`, undefined, fresh)).status, 200);
  await call("POST", "/test/sessions/confirm", { accessToken: fresh, confirmed: true });
  assert.equal((await call("PUT", "/v1/profiles/me/segments/bio", blob(), fresh)).status, 204);
});
