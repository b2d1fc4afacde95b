// Proof-of-work challenges of the sign-in starts: single-use, bound to their purpose, expiring.
import { createHash } from "node:crypto";
import { randomToken } from "./secrets.ts";

export const POW_PURPOSES = ["login", "qr"] as const;
export type PowPurpose = (typeof POW_PURPOSES)[number];

export const DEFAULT_POW_DIFFICULTY = 16;
const CHALLENGE_MS = 5 * 60_000;

interface Challenge {
  purpose: PowPurpose;
  difficulty: number;
  expires: number;
}

/** Leading zero bits of the bytes. */
function leadingZeroBits(bytes: Buffer): number {
  let bits = 0;
  for (const byte of bytes) {
    if (byte !== 0) return bits + Math.clz32(byte) - 24;
    bits += 8;
  }
  return bits;
}

/** Whether SHA-256 of "<challenge>:<purpose>:<nonce>" has at least `difficulty` leading zero bits. */
export function meetsDifficulty(challenge: string, purpose: string, nonce: string, difficulty: number): boolean {
  const hash = createHash("sha256").update(`${challenge}:${purpose}:${nonce}`, "utf8").digest();
  return leadingZeroBits(hash) >= difficulty;
}

export class ProofOfWork {
  /** Leading zero bits asked of new challenges. */
  difficulty = DEFAULT_POW_DIFFICULTY;
  private readonly challenges = new Map<string, Challenge>();

  clear(): void {
    this.challenges.clear();
    this.difficulty = DEFAULT_POW_DIFFICULTY;
  }

  issue(purpose: PowPurpose, now: number): { challenge: string; difficulty: number } {
    for (const [text, held] of this.challenges) if (held.expires <= now) this.challenges.delete(text);
    const challenge = randomToken(24);
    this.challenges.set(challenge, { purpose, difficulty: this.difficulty, expires: now + CHALLENGE_MS });
    return { challenge, difficulty: this.difficulty };
  }

  /** Uses up the challenge; true when it was live, of this purpose, and the nonce solves it. */
  redeem(challenge: string, nonce: string, purpose: PowPurpose, now: number): boolean {
    const held = this.challenges.get(challenge);
    this.challenges.delete(challenge);
    if (!held || held.expires <= now || held.purpose !== purpose) return false;
    return meetsDifficulty(challenge, purpose, nonce, held.difficulty);
  }
}
