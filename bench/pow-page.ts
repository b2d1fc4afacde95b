// The page side of bench/pow, bundled by it: the proof of work over fixed challenges beside plain
// SHA-256 calls of the same inputs, and the OPAQUE login finish with the client's key stretching.
import * as opaque from "@serenity-kit/opaque";
import { createSHA256 } from "hash-wasm";
import { OPAQUE_KEY_STRETCHING } from "../ui/src/signin/opaque";
import { solveProofOfWork } from "../ui/src/signin/proof-of-work";

const CHALLENGES = Array.from({ length: 8 }, (_, i) => `bench-challenge-${i}-9f2c1e`);

export async function proofOfWork(difficulty: number) {
  let tries = 0;
  const started = performance.now();
  for (const challenge of CHALLENGES) tries += Number(await solveProofOfWork({ challenge, difficulty }, "login")) + 1;
  const solveMs = performance.now() - started;

  // The baseline: as many SHA-256 calls on the same texts, in one loop with nothing else.
  const sha256 = await createSHA256();
  const plainStarted = performance.now();
  let done = 0;
  for (const challenge of CHALLENGES) {
    const prefix = `${challenge}:login:`;
    for (let n = 0; done < tries && n < tries; n += 1, done += 1) {
      sha256.init();
      sha256.update(prefix + n);
      sha256.digest("binary");
    }
  }
  return { tries, solveMs, plainMs: performance.now() - plainStarted };
}

async function finishTime(keyStretching: opaque.client.FinishLoginParams["keyStretching"]): Promise<number> {
  const password = "correct horse battery staple";
  const serverSetup = opaque.server.createSetup();
  const registration = opaque.client.startRegistration({ password });
  const { registrationResponse } = opaque.server.createRegistrationResponse({
    serverSetup,
    userIdentifier: "bench",
    registrationRequest: registration.registrationRequest,
  });
  const { registrationRecord } = opaque.client.finishRegistration({
    password,
    registrationResponse,
    clientRegistrationState: registration.clientRegistrationState,
    keyStretching,
  });
  const { startLoginRequest, clientLoginState } = opaque.client.startLogin({ password });
  const { loginResponse } = opaque.server.startLogin({ serverSetup, registrationRecord, startLoginRequest, userIdentifier: "bench" });
  const started = performance.now();
  const finished = opaque.client.finishLogin({ password, clientLoginState, loginResponse, keyStretching });
  const elapsed = performance.now() - started;
  if (!finished) throw new Error("the bench login did not complete");
  return elapsed;
}

// Argon2id at its smallest: the finish with next to no stretching.
const LIGHTEST = { "argon2id-custom": { iterations: 1, memory: 8, parallelism: 1 } } as const;

/** The client's login finish with its own stretching, beside the same finish with the least. */
export async function opaqueLogin() {
  await opaque.ready;
  return { finishMs: await finishTime(OPAQUE_KEY_STRETCHING), baselineMs: await finishTime(LIGHTEST) };
}
