import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { useService } from "./helpers.ts";

const service = useService();
const { call } = service;

const BERLIN = {
  hours: [
    { day: 1, open: "09:00", close: "12:00" },
    { day: 1, open: "14:00", close: "18:00" },
  ],
  timezone: "Europe/Berlin",
  address: "Hauptstraße 1",
  intro: "We fix bikes.",
  greeting: "Hello!",
  away: "Back soon.",
};

describe("business cards", () => {
  test("publish, read by another user, take down", async () => {
    const alice = await service.signedIn("bcard_alice");
    const bob = await service.signedIn("bcard_bob");
    const a = alice.session.accessToken;
    const b = bob.session.accessToken;

    assert.deepEqual((await call("GET", "/v1/business/me", undefined, a)).body, { card: null });
    assert.equal((await call("GET", `/v1/business/${alice.user.id}`, undefined, b)).status, 404);

    const put = await call("PUT", "/v1/business/me", BERLIN, a);
    assert.equal(put.status, 200);
    assert.deepEqual(put.body, BERLIN);
    assert.deepEqual((await call("GET", `/v1/business/${alice.user.id}`, undefined, b)).body, BERLIN);
    assert.deepEqual((await call("GET", "/v1/business/me", undefined, a)).body, { card: BERLIN });
    assert.equal((await call("GET", `/v1/business/${alice.user.id}`)).status, 401);

    assert.equal((await call("DELETE", "/v1/business/me", undefined, a)).status, 204);
    assert.equal((await call("GET", `/v1/business/${alice.user.id}`, undefined, b)).status, 404);
  });

  test("missing hours are empty and a missing zone is UTC", async () => {
    const { session } = await service.signedIn("bcard_defaults");
    const put = await call("PUT", "/v1/business/me", { intro: "Hi" }, session.accessToken);
    assert.deepEqual(put.body, { hours: [], timezone: "UTC", intro: "Hi" });
  });

  test("a bad card is refused whole and stores nothing", async () => {
    const { session } = await service.signedIn("bcard_checks");
    const token = session.accessToken;
    const period = (fields: object) => ({ hours: [{ day: 1, open: "09:00", close: "18:00", ...fields }] });
    const cases: [string, unknown, string?][] = [
      ["an unknown key", { ...BERLIN, website: "x" }],
      ["an unknown period key", period({ note: "x" })],
      ["day 7", period({ day: 7 })],
      ["day 1.5", period({ day: 1.5 })],
      ["open 24:00", period({ open: "24:00" })],
      ["close 9:00", period({ close: "9:00" })],
      ["29 periods", { hours: Array.from({ length: 29 }, () => ({ day: 1, open: "09:00", close: "10:00" })) }],
      ["an address of 301", { address: "a".repeat(301) }],
      ["an intro of 1001", { intro: "a".repeat(1001) }],
      ["an away text that is no text", { away: 5 }],
      ["hours that are no list", { hours: {} }],
      ["a zone Intl refuses", { timezone: "Mars/Olympus" }, "Unknown time zone."],
      ["an offset zone", { timezone: "+05:00" }, "Unknown time zone."],
      ["an empty zone", { timezone: "" }, "Unknown time zone."],
      ["no object", [BERLIN]],
    ];
    for (const [name, body, message] of cases) {
      const answer = await call("PUT", "/v1/business/me", body, token);
      assert.equal(answer.status, 400, name);
      assert.equal(answer.body.error.code, "bad_request", name);
      if (message) assert.equal(answer.body.error.message, message, name);
    }
    assert.equal((await call("PUT", "/v1/business/me", "{", token)).status, 400);
    assert.deepEqual((await call("GET", "/v1/business/me", undefined, token)).body, { card: null });
    const limits = { hours: Array.from({ length: 28 }, (_, i) => ({ day: i % 7, open: "00:00", close: "23:59" })), address: "a".repeat(300), away: "😀".repeat(500) };
    assert.equal((await call("PUT", "/v1/business/me", limits, token)).status, 200);
  });

  test("writes need a confirmed session", async () => {
    const alice = await service.signedIn("bcard_unconfirmed");
    const second = (await call("POST", "/test/sessions", { userId: alice.user.id })).body.accessToken as string;
    for (const [method, path, body] of [
      ["PUT", "/v1/business/me", BERLIN],
      ["DELETE", "/v1/business/me", undefined],
      ["PUT", "/v1/business/quick-replies", { blob: "" }],
    ] as const) {
      const answer = await call(method, path, body, second);
      assert.equal(answer.status, 403, `${method} ${path}`);
      assert.equal(answer.body.error.code, "not_confirmed");
    }
    assert.equal((await call("GET", "/v1/business/me", undefined, second)).status, 200);
  });

  test("the test control stores a card unchecked", async () => {
    const alice = await service.signedIn("bcard_control");
    const odd = { hours: [{ day: 1, open: "9", close: "18:00" }], timezone: "Nowhere/City" };
    assert.equal((await call("POST", "/test/business", { userId: alice.user.id, card: odd })).status, 204);
    assert.deepEqual((await call("GET", `/v1/business/${alice.user.id}`, undefined, alice.session.accessToken)).body, odd);
    assert.equal((await call("POST", "/test/business", { userId: "nobody", card: odd })).status, 400);
  });
});

describe("quick replies", () => {
  test("only the caller's own sealed list, empty when none", async () => {
    const alice = await service.signedIn("qr_alice");
    const bob = await service.signedIn("qr_bob");
    const a = alice.session.accessToken;
    assert.deepEqual((await call("GET", "/v1/business/quick-replies", undefined, a)).body, { blob: "" });
    const blob = Buffer.alloc(40, 7).toString("base64url");
    assert.equal((await call("PUT", "/v1/business/quick-replies", { blob }, a)).status, 204);
    assert.deepEqual((await call("GET", "/v1/business/quick-replies", undefined, a)).body, { blob });
    assert.deepEqual((await call("GET", "/v1/business/quick-replies", undefined, bob.session.accessToken)).body, { blob: "" });
    assert.equal((await call("PUT", "/v1/business/quick-replies", { blob: "" }, a)).status, 204);
    assert.deepEqual((await call("GET", "/v1/business/quick-replies", undefined, a)).body, { blob: "" });
  });

  test("blob sizes and forms", async () => {
    const { session } = await service.signedIn("qr_sizes");
    const token = session.accessToken;
    const of = (bytes: number) => Buffer.alloc(bytes, 1).toString("base64url");
    for (const [blob, status] of [
      [of(27), 400],
      [of(28), 204],
      [of(262_144), 204],
      [of(262_145), 400],
      ["not base64url!", 400],
      [of(30) + "=", 400],
      [5, 400],
      [undefined, 400],
    ] as const) {
      const answer = await call("PUT", "/v1/business/quick-replies", blob === undefined ? {} : { blob }, token);
      assert.equal(answer.status, status, String(blob).slice(0, 20));
    }
    assert.deepEqual((await call("GET", "/v1/business/quick-replies", undefined, token)).body, { blob: of(262_144) });
  });
});
