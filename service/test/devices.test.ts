import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { beforeEach, describe, test } from "node:test";
import { basicCredentialIdentity } from "../src/resources/devices.ts";
import { useService } from "./helpers.ts";

const { call, signedIn } = useService();

beforeEach(() => call("POST", "/test/reset"));

const b64 = (bytes: Uint8Array) => Buffer.from(bytes).toString("base64url");

/** An MLS basic credential: u16 type 1, then the identity as a varint-length vector. */
function credentialOf(identity: string): string {
  const name = Buffer.from(identity, "utf8");
  const length = name.length < 64 ? Buffer.from([name.length]) : Buffer.from([0x40 | (name.length >> 8), name.length & 0xff]);
  return b64(Buffer.concat([Buffer.from([0, 1]), length, name]));
}

const packages = (count: number, tag = "p") => Array.from({ length: count }, (_, i) => b64(Buffer.from(`${tag}${i}`)));

async function deviceOwner(username = "alice") {
  const { user, session } = await signedIn(username);
  const token = session.accessToken;
  const keys = { signatureKey: b64(randomBytes(32)), credential: credentialOf(user.id) };
  const register = (body: unknown = keys) => call("POST", "/v1/devices", body, token);
  return { user, token, keys, register };
}

describe("device registration", () => {
  test("the same keys again give the same id; other keys answer 409 device_keys_differ", async () => {
    const alice = await deviceOwner();
    const first = await alice.register();
    assert.equal(first.status, 200);
    assert.equal((await alice.register()).body.deviceId, first.body.deviceId);
    assert.deepEqual((await call("GET", "/v1/devices/me", undefined, alice.token)).body, { deviceId: first.body.deviceId });

    const other = await alice.register({ ...alice.keys, signatureKey: b64(randomBytes(32)) });
    assert.equal(other.status, 409);
    assert.equal(other.body.error.code, "device_keys_differ");
  });

  test("without a device, me and the count answer 404 device_not_registered", async () => {
    const { token } = await deviceOwner();
    for (const path of ["/v1/devices/me", "/v1/devices/key-packages/count"]) {
      const answer = await call("GET", path, undefined, token);
      assert.equal(answer.status, 404);
      assert.equal(answer.body.error.code, "device_not_registered");
    }
    assert.equal((await call("POST", "/v1/devices/key-packages", { keyPackages: [] }, token)).status, 404);
  });

  test("a credential that is not the basic credential of the caller's own id is refused with 400", async () => {
    const alice = await deviceOwner();
    const bob = await deviceOwner("bob");
    const raw = Buffer.from(alice.keys.credential, "base64url");
    const cases = {
      "another identity": credentialOf(bob.user.id),
      "another credential type": b64(Buffer.concat([Buffer.from([0, 2]), raw.subarray(2)])),
      "a trailing byte": b64(Buffer.concat([raw, Buffer.from([0])])),
      "a cut vector": b64(raw.subarray(0, raw.length - 1)),
      "a non-minimal length": b64(Buffer.concat([Buffer.from([0, 1, 0x40, raw[2]!]), raw.subarray(3)])),
      "padded base64": `${alice.keys.credential}==`,
      "not a text": 7,
    };
    for (const [name, credential] of Object.entries(cases)) {
      const answer = await alice.register({ ...alice.keys, credential });
      assert.equal(answer.status, 400, name);
      assert.equal(answer.body.error.code, "bad_request", name);
    }
    for (const signatureKey of [b64(randomBytes(31)), "a+b/", ""]) {
      assert.equal((await alice.register({ ...alice.keys, signatureKey })).status, 400);
    }
    assert.equal((await call("GET", "/v1/devices/me", undefined, alice.token)).status, 404);
  });

  test("the credential reader takes two-byte lengths", () => {
    const long = "x".repeat(64);
    assert.equal(basicCredentialIdentity(Buffer.from(credentialOf(long), "base64url")), long);
  });

  test("a session's end removes its device and packages", async () => {
    const alice = await deviceOwner();
    const { deviceId } = (await alice.register()).body;
    await call("POST", "/v1/devices/key-packages", { keyPackages: packages(3) }, alice.token);
    const bob = await deviceOwner("bob");
    assert.equal((await call("POST", "/v1/auth/logout", undefined, alice.token)).status, 204);
    const listed = await call("GET", `/v1/devices/of/${alice.user.id}`, undefined, bob.token);
    assert.deepEqual(listed.body, { devices: [] });
    assert.deepEqual((await call("POST", "/v1/devices/claim", { userId: alice.user.id }, bob.token)).body, { devices: [] });
    assert.ok(deviceId);
  });
});

describe("key packages", () => {
  test("uploads count ordinary packages; a last-resort package is never used up", async () => {
    const alice = await deviceOwner();
    const { deviceId } = (await alice.register()).body;
    const upload = (body: unknown) => call("POST", "/v1/devices/key-packages", body, alice.token);
    assert.deepEqual((await upload({ keyPackages: packages(2), lastResort: b64(Buffer.from("last")) })).body, { remaining: 2 });
    assert.deepEqual((await call("GET", "/v1/devices/key-packages/count", undefined, alice.token)).body, { remaining: 2 });

    const bob = await deviceOwner("bob");
    const claim = async () => (await call("POST", "/v1/devices/claim", { userId: alice.user.id }, bob.token)).body.devices;
    const taken = [await claim(), await claim(), await claim(), await claim()];
    assert.deepEqual(
      taken.map((devices) => devices.map((d: { keyPackage: string }) => Buffer.from(d.keyPackage, "base64url").toString())),
      [["p0"], ["p1"], ["last"], ["last"]],
    );
    assert.equal(taken[0][0].deviceId, deviceId);
    assert.deepEqual((await call("GET", "/v1/devices/key-packages/count", undefined, alice.token)).body, { remaining: 0 });

    // A new last-resort package replaces the old one.
    await upload({ keyPackages: [], lastResort: b64(Buffer.from("newer")) });
    assert.equal(Buffer.from((await claim())[0].keyPackage, "base64url").toString(), "newer");
  });

  test("a claim takes one package of each device but the caller's, and leaves out devices with none", async () => {
    const { user, session } = await signedIn("alice");
    const tokens = [session.accessToken];
    for (let i = 0; i < 2; i++) tokens.push((await call("POST", "/test/sessions", { userId: user.id })).body.accessToken);
    const devices: string[] = [];
    for (const [index, token] of tokens.entries()) {
      const keys = { signatureKey: b64(randomBytes(32)), credential: credentialOf(user.id) };
      devices.push((await call("POST", "/v1/devices", keys, token)).body.deviceId);
      // The third device has no packages.
      if (index < 2) await call("POST", "/v1/devices/key-packages", { keyPackages: packages(2, `d${index}-`) }, token);
    }
    assert.equal(new Set(devices).size, 3);

    const claimOf = async (token: string) =>
      (await call("POST", "/v1/devices/claim", { userId: user.id }, token)).body.devices.map(
        (d: { deviceId: string; keyPackage: string }) => [d.deviceId, Buffer.from(d.keyPackage, "base64url").toString()],
      );
    // The caller's own device is never handed out.
    assert.deepEqual(await claimOf(tokens[2]!), [
      [devices[0], "d0-0"],
      [devices[1], "d1-0"],
    ]);
    assert.deepEqual(await claimOf(tokens[0]!), [[devices[1], "d1-1"]]);
    const bob = await deviceOwner("bob");
    assert.deepEqual(await claimOf(bob.token), [[devices[0], "d0-1"]]);
    assert.deepEqual(await claimOf(bob.token), []);
  });

  test("bad uploads answer 400 and store nothing", async () => {
    const alice = await deviceOwner();
    await alice.register();
    const upload = (body: unknown) => call("POST", "/v1/devices/key-packages", body, alice.token);
    await upload({ keyPackages: packages(100, "a") });
    await upload({ keyPackages: packages(50, "b") });
    const cases: Record<string, unknown> = {
      "no list": { lastResort: b64(Buffer.from("x")) },
      "over 100 at once": { keyPackages: packages(101) },
      "over 200 held": { keyPackages: packages(51) },
      "over 16 KiB": { keyPackages: [b64(Buffer.alloc(16 * 1024 + 1, 1))] },
      "bad base64url among good ones": { keyPackages: [...packages(3), "a+b"] },
      "an empty package": { keyPackages: [""] },
      "a bad last resort": { keyPackages: packages(1), lastResort: "%%" },
      "not an object": [1, 2],
    };
    for (const [name, body] of Object.entries(cases)) {
      const answer = await upload(body);
      assert.equal(answer.status, 400, name);
      assert.equal(answer.body.error.code, "bad_request", name);
    }
    assert.deepEqual((await call("GET", "/v1/devices/key-packages/count", undefined, alice.token)).body, { remaining: 150 });
    assert.deepEqual((await upload({ keyPackages: packages(50) })).body, { remaining: 200 });
    // A 16 KiB package is taken.
    const bob = await deviceOwner("bob");
    await bob.register();
    const big = await call("POST", "/v1/devices/key-packages", { keyPackages: [b64(Buffer.alloc(16 * 1024, 1))] }, bob.token);
    assert.deepEqual(big.body, { remaining: 1 });
  });

  test("devices of a user list ids and signature keys; every operation needs a session", async () => {
    const alice = await deviceOwner();
    const { deviceId } = (await alice.register()).body;
    const listed = await call("GET", `/v1/devices/of/${alice.user.id}`, undefined, alice.token);
    assert.deepEqual(listed.body, { devices: [{ deviceId, signatureKey: alice.keys.signatureKey }] });
    assert.deepEqual((await call("GET", "/v1/devices/of/nobody", undefined, alice.token)).body, { devices: [] });
    assert.equal((await call("POST", "/v1/devices/claim", { userId: "" }, alice.token)).status, 400);
    for (const [method, path] of [
      ["POST", "/v1/devices"],
      ["GET", "/v1/devices/me"],
      ["GET", "/v1/devices/key-packages/count"],
      ["POST", "/v1/devices/key-packages"],
      ["GET", `/v1/devices/of/${alice.user.id}`],
      ["POST", "/v1/devices/claim"],
    ] as const) {
      assert.equal((await call(method, path, method === "POST" ? {} : undefined)).status, 401, path);
    }
  });
});
