import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { beforeEach, test } from "node:test";
import { useService } from "./helpers.ts";

const { call, signedIn, url } = useService();

beforeEach(() => call("POST", "/test/reset"));

/** A blob of the sealed form's size: version 1, then random bytes. */
const sealed = (bytes: number) => Buffer.concat([Buffer.from([1]), randomBytes(bytes - 1)]).toString("base64url");

test("segments are stored, replaced and deleted by their owner, and read by anyone signed in", async () => {
  const alice = await signedIn("alice");
  const bob = await signedIn("bob");
  const mine = (method: string, path: string, body?: unknown) => call(method, path, body, alice.session.accessToken);
  const name = sealed(60);
  const bio = sealed(4096);
  assert.equal((await mine("PUT", "/v1/profiles/me/segments/name", { blob: sealed(45) })).status, 204);
  assert.equal((await mine("PUT", "/v1/profiles/me/segments/name", { blob: name })).status, 204);
  assert.equal((await mine("PUT", "/v1/profiles/me/segments/bio", { blob: bio })).status, 204);
  const read = await call("GET", `/v1/profiles/${alice.user.id}`, undefined, bob.session.accessToken);
  assert.deepEqual(read.body, { segments: [{ segment: "name", blob: name }, { segment: "bio", blob: bio }], photos: [] });

  assert.equal((await mine("DELETE", "/v1/profiles/me/segments/bio")).status, 204);
  assert.equal((await mine("DELETE", "/v1/profiles/me/segments/bio")).status, 404);
  assert.deepEqual((await mine("GET", `/v1/profiles/${alice.user.id}`)).body.segments, [{ segment: "name", blob: name }]);
  assert.deepEqual((await mine("GET", `/v1/profiles/${bob.user.id}`)).body, { segments: [], photos: [] });
});

test("bad segments and blobs are refused", async () => {
  const { session, user } = await signedIn();
  const put = (segment: string, blob: unknown) => call("PUT", `/v1/profiles/me/segments/${segment}`, { blob }, session.accessToken);
  for (const [segment, blob, status] of [
    ["name", sealed(4097), 400],
    ["name", sealed(44), 400],
    ["name", "not base64url!", 400],
    ["photo", sealed(60), 404],
    ["email", sealed(60), 404],
  ] as const) {
    assert.equal((await put(segment, blob)).status, status, `${segment} ${blob.length}`);
  }
  assert.equal((await call("GET", `/v1/profiles/${user.id}`)).status, 401);
  assert.equal((await call("GET", "/v1/profiles/00000000-0000-4000-8000-000000000000", undefined, session.accessToken)).status, 404);
});

test("photos: the newest first and current, at most 20, the largest sealed size, current and deletion", async () => {
  const { session, user } = await signedIn();
  const token = session.accessToken;
  const add = (bytes = 100) => call("POST", "/v1/profiles/me/photos", { blob: sealed(bytes) }, token);
  const photos = async () => (await call("GET", `/v1/profiles/${user.id}`, undefined, token)).body.photos as { id: string; current: boolean }[];

  const biggest = sealed(524_224 + 45);
  const first = await call("POST", "/v1/profiles/me/photos", { blob: biggest }, token);
  assert.equal(first.status, 200);
  assert.equal((await add(524_224 + 46)).status, 400);
  const ids = [first.body.id as string];
  for (let count = 1; count < 20; count += 1) ids.unshift((await add()).body.id);
  assert.equal((await add()).status, 409);
  assert.deepEqual(await photos(), ids.map((id, index) => ({ id, current: index === 0 })));
  assert.deepEqual((await call("GET", `/v1/profiles/${user.id}/photos/${ids[19]}`, undefined, token)).body, { blob: biggest });

  assert.equal((await call("PUT", `/v1/profiles/me/photos/${ids[19]}/current`, undefined, token)).status, 204);
  assert.equal((await photos()).find((photo) => photo.current)?.id, ids[19]);
  assert.equal((await call("DELETE", `/v1/profiles/me/photos/${ids[19]}`, undefined, token)).status, 204);
  assert.equal((await photos()).some((photo) => photo.current), false);
  assert.equal((await call("DELETE", `/v1/profiles/me/photos/${ids[19]}`, undefined, token)).status, 404);
  assert.equal((await call("PUT", `/v1/profiles/me/photos/${ids[19]}/current`, undefined, token)).status, 404);
  assert.equal((await call("GET", `/v1/profiles/${user.id}/photos/${ids[19]}`, undefined, token)).status, 404);
  assert.equal((await add()).status, 200);
});

test("a persona has no profile: its requests may not change the account's, and its id has none", async () => {
  const alice = await signedIn("alice");
  const bob = await signedIn("bob");
  const persona = (await call("POST", "/v1/anonymous", { username: "bob" }, alice.session.accessToken)).body;
  const asPersona = (method: string, path: string, body?: unknown) =>
    fetch(url() + path, {
      method,
      headers: { Authorization: `Bearer ${alice.session.accessToken}`, "X-Persona": persona.id, "Content-Type": "application/json" },
      ...(body !== undefined ? { body: JSON.stringify(body) } : {}),
    });
  assert.equal((await asPersona("PUT", "/v1/profiles/me/segments/name", { blob: sealed(60) })).status, 403);
  assert.equal((await asPersona("POST", "/v1/profiles/me/photos", { blob: sealed(60) })).status, 403);
  assert.deepEqual((await call("GET", `/v1/profiles/${alice.user.id}`, undefined, bob.session.accessToken)).body, { segments: [], photos: [] });
  assert.equal((await call("GET", `/v1/profiles/${persona.id}`, undefined, bob.session.accessToken)).status, 404);
});
