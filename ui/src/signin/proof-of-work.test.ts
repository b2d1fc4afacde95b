import { createHash } from "node:crypto";
import { afterEach, describe, expect, it, vi } from "vitest";
import { signInErrorText } from "./error-text";
import { leadingZeroBits, POW_YIELD_EVERY, solveProofOfWork } from "./proof-of-work";

// An independent count of the leading zero bits, on Node's own SHA-256 and bit strings.
/** Counts the message channels made, that is the yields. */
function countChannels(): { made: number } {
  const count = { made: 0 };
  const Real = globalThis.MessageChannel;
  vi.stubGlobal(
    "MessageChannel",
    class extends Real {
      constructor() {
        super();
        count.made += 1;
      }
    },
  );
  return count;
}

function zeroBitsByNode(text: string): number {
  const bits = [...createHash("sha256").update(text, "utf8").digest()].map((byte) => byte.toString(2).padStart(8, "0")).join("");
  return bits.length - bits.replace(/^0+/, "").length;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("solveProofOfWork", () => {
  it("solves difficulty 0 with the nonce 0 and no yield", async () => {
    const channels = countChannels();
    expect(await solveProofOfWork({ challenge: "abc", difficulty: 0 }, "login")).toBe("0");
    expect(channels.made).toBe(0);
  });

  it.each([
    { difficulty: 8, challenge: "c8", purpose: "login" as const },
    { difficulty: 12, challenge: "c12", purpose: "qr" as const },
  ])("answers the first nonce with $difficulty zero bits, by an independent count", async ({ difficulty, challenge, purpose }) => {
    const nonce = await solveProofOfWork({ challenge, difficulty }, purpose);
    const n = Number(nonce);
    expect(String(n)).toBe(nonce);
    expect(zeroBitsByNode(`${challenge}:${purpose}:${n}`)).toBeGreaterThanOrEqual(difficulty);
    for (let earlier = 0; earlier < n; earlier += 1) {
      expect(zeroBitsByNode(`${challenge}:${purpose}:${earlier}`)).toBeLessThan(difficulty);
    }
  });

  it("stops at its next yield with an abort error that shows no text", async () => {
    const controller = new AbortController();
    controller.abort();
    const search = solveProofOfWork({ challenge: "x", difficulty: 64 }, "login", controller.signal);
    const failure = await search.catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(DOMException);
    expect(failure).toMatchObject({ name: "AbortError", message: "Cancelled" });
    expect(signInErrorText(failure)).toBeNull();
  });

  it("yields through a message channel after each 4096 tries", async () => {
    const channels = countChannels();
    const controller = new AbortController();
    const search = solveProofOfWork({ challenge: "y", difficulty: 64 }, "qr", controller.signal);
    await vi.waitFor(() => expect(channels.made).toBeGreaterThanOrEqual(2));
    controller.abort();
    await expect(search).rejects.toMatchObject({ name: "AbortError" });
    expect(POW_YIELD_EVERY).toBe(4096);
  });
});

describe("leadingZeroBits", () => {
  it.each([
    [[0x00, 0x0f], 12],
    [[0x00, 0x10], 11],
    [[0x80], 0],
    [[0x01], 7],
    [[0x00, 0x00], 16],
  ])("counts %j as %i", (bytes, bits) => {
    expect(leadingZeroBits(Uint8Array.from(bytes))).toBe(bits);
  });
});
