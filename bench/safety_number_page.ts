// The page side of bench/safety-number, bundled by it: one user's safety digits beside the same
// 5200 SHA-512 digests through Web Crypto.
import { SAFETY_ROUNDS, userSafetyDigits } from "../ui/src/chat-view/safety-digits";

const USER_ID = "6f1d2c3b-4a59-4e7f-8a1b-2c3d4e5f6a7b";
const keysOf = (count: number) => Array.from({ length: count }, (_, at) => new Uint8Array(32).fill(at + 1));

/** Milliseconds of each of `runs` computations of one user's digits with `keyCount` keys. */
export async function digits(keyCount: number, runs: number): Promise<number[]> {
  const keys = keysOf(keyCount);
  await userSafetyDigits(USER_ID, keys); // loads the hashing module
  const times: number[] = [];
  for (let run = 0; run < runs; run += 1) {
    const started = performance.now();
    await userSafetyDigits(USER_ID, keys);
    times.push(performance.now() - started);
  }
  return times;
}

/** Milliseconds of each of `runs` chains of 5200 SHA-512 digests of inputs of the same size, by Web Crypto. */
export async function webCrypto(keyCount: number, runs: number): Promise<number[]> {
  const sorted = keyCount * 32;
  const times: number[] = [];
  for (let run = 0; run < runs; run += 1) {
    const started = performance.now();
    let x = new Uint8Array(2 + sorted + USER_ID.length);
    for (let round = 0; round < SAFETY_ROUNDS; round += 1) {
      const input = new Uint8Array(x.length + sorted);
      input.set(x);
      x = new Uint8Array(await crypto.subtle.digest("SHA-512", input));
    }
    times.push(performance.now() - started);
  }
  return times;
}
