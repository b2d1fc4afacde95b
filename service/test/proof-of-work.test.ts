import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { meetsDifficulty } from "../src/proof-of-work.ts";
import { useService } from "./helpers.ts";
import { device, signInSteps } from "./sign-in-helpers.ts";

const { call } = useService();
const { proofOfWork } = signInSteps(call);

beforeEach(async () => {
  await call("POST", "/test/reset");
  await call("POST", "/test/pow", { difficulty: 8 });
});

const startEmail = (pow: unknown) => call("POST", "/v1/auth/start", { email: "ann@example.com", pow, device });
const startQr = (pow: unknown) => call("POST", "/v1/auth/qr/start", { pow, device });

describe("proof of work", () => {
  test("challenges ask for 16 leading zero bits unless a test sets another difficulty", async () => {
    await call("POST", "/test/reset");
    assert.equal((await call("POST", "/v1/pow/challenge", { purpose: "login" })).body.difficulty, 16);
    await call("POST", "/test/pow", { difficulty: 3 });
    assert.equal((await call("POST", "/v1/pow/challenge", { purpose: "qr" })).body.difficulty, 3);
  });

  test("a solved challenge opens one start of its own purpose only", async () => {
    const login = await proofOfWork("login");
    assert.equal((await startEmail(login)).status, 200);
    const reused = await startEmail(login);
    assert.equal(reused.status, 400);
    assert.equal(reused.body.error.code, "invalid_pow");

    const forLogin = await proofOfWork("login");
    assert.equal((await startQr(forLogin)).body.error.code, "invalid_pow");
    assert.equal((await startEmail(forLogin)).body.error.code, "invalid_pow", "a refused challenge is used up too");
    const qr = await proofOfWork("qr");
    assert.equal((await startQr(qr)).status, 200);
  });

  test("a wrong nonce, an unknown challenge and an expired one are refused", async () => {
    const { challenge, nonce } = await proofOfWork("login");
    let wrong = Number(nonce) + 1;
    while (meetsDifficulty(challenge, "login", String(wrong), 8)) wrong += 1;
    assert.equal((await startEmail({ challenge, nonce: String(wrong) })).body.error.code, "invalid_pow");
    assert.equal((await startEmail({ challenge: "made-up", nonce: "0" })).body.error.code, "invalid_pow");

    const late = await proofOfWork("login");
    await call("POST", "/test/clock", { advanceSeconds: 5 * 60 + 1 });
    assert.equal((await startEmail(late)).body.error.code, "invalid_pow");
  });

  test("the difficulty counts leading zero bits of SHA-256 of challenge, purpose and nonce", () => {
    // SHA-256("c:login:627") starts 00 1c: 11 leading zero bits.
    const cases = [
      { nonce: "627", difficulty: 11, meets: true },
      { nonce: "627", difficulty: 12, meets: false },
      { nonce: "0", difficulty: 0, meets: true },
    ];
    for (const c of cases) assert.equal(meetsDifficulty("c", "login", c.nonce, c.difficulty), c.meets, JSON.stringify(c));
  });

  test("malformed challenge requests and proofs answer 400 with the error body", async () => {
    for (const purpose of [undefined, "signup", 3]) {
      const answer = await call("POST", "/v1/pow/challenge", { purpose });
      assert.equal(answer.status, 400);
      assert.equal(answer.body.error.code, "bad_request");
    }
    for (const pow of [undefined, "x", { challenge: "c" }, { challenge: "c", nonce: "-1" }, { challenge: "c", nonce: 5 }, { challenge: "c".repeat(200), nonce: "1" }]) {
      assert.equal((await startEmail(pow)).body.error.code, "bad_request", JSON.stringify(pow));
    }
  });
});
