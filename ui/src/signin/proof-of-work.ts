// The proof of work of every sign-in start: the first n whose SHA-256 of "<challenge>:<purpose>:<n>"
// has at least `difficulty` leading zero bits.
import { createSHA256, type IHasher } from "hash-wasm";

export const POW_YIELD_EVERY = 4096;

export type PowPurpose = "login" | "qr";

export interface PowChallenge {
  challenge: string;
  difficulty: number;
}

let hasher: Promise<IHasher> | undefined;

export function leadingZeroBits(digest: Uint8Array): number {
  let bits = 0;
  for (const byte of digest) {
    if (byte !== 0) return bits + Math.clz32(byte) - 24;
    bits += 8;
  }
  return bits;
}

/** Lets the page's event loop run: a message-channel task, which browsers do not clamp as they do nested timers. */
export function yieldToPage(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

const cancelled = () => new DOMException("Cancelled", "AbortError");

/** The nonce as decimal text. Checks `signal` and yields after every 4096 tries. */
export async function solveProofOfWork({ challenge, difficulty }: PowChallenge, purpose: PowPurpose, signal?: AbortSignal): Promise<string> {
  const sha256 = await (hasher ??= createSHA256());
  const prefix = `${challenge}:${purpose}:`;
  for (let n = 0; ; n += 1) {
    sha256.init();
    sha256.update(prefix + n);
    if (leadingZeroBits(sha256.digest("binary")) >= difficulty) return String(n);
    if (n % POW_YIELD_EVERY === POW_YIELD_EVERY - 1) {
      if (signal?.aborted) throw cancelled();
      await yieldToPage();
    }
  }
}
