import { describe, expect, it } from "vitest";
import { concatBytes, sha256, utf8 } from "./crypto";
import { handoffCode, newHandoffAnswer, newHandoffRequest, openHandoff, revealMatches, sealHandoff } from "./handoff";
import { newHistoryKey } from "./history-key";

describe("handoffCode", () => {
  it("is the same on both sides and written as two groups of three digits", async () => {
    const request = await newHandoffRequest();
    const answer = await newHandoffAnswer();
    const code = await handoffCode(request.publicKey, answer.bytes, request.nonce);
    expect(code).toMatch(/^\d{3} \d{3}$/);
    expect(await handoffCode(request.publicKey, Uint8Array.from(answer.bytes), Uint8Array.from(request.nonce))).toBe(code);
  });

  it("keeps the leading zeros of a number below 1000", async () => {
    const request = await newHandoffRequest();
    const answer = await newHandoffAnswer();
    // Vary the nonce until the digest's number falls below 1000, computing that number independently.
    for (let i = 0; ; i += 1) {
      const nonce = crypto.getRandomValues(new Uint8Array(16));
      const digest = await sha256(utf8("velmor handoff code v2"), request.publicKey, answer.publicKey, nonce, answer.nonce);
      const number = ((digest[0]! << 24) >>> 0) + (digest[1]! << 16) + (digest[2]! << 8) + digest[3]!;
      if (number % 1_000_000 >= 1000) continue;
      const expected = String(number % 1_000_000).padStart(6, "0");
      expect(await handoffCode(request.publicKey, answer.bytes, nonce)).toBe(`000 ${expected.slice(3)}`);
      break;
    }
  });

  it.each([
    ["a 31-byte request key", 31, 48, 16],
    ["a 47-byte answer", 32, 47, 16],
    ["a 15-byte nonce", 32, 48, 15],
  ])("fails for %s", async (_, keyBytes, answerBytes, nonceBytes) => {
    await expect(handoffCode(new Uint8Array(keyBytes), new Uint8Array(answerBytes), new Uint8Array(nonceBytes))).rejects.toThrow(
      "handoff: bad code input",
    );
  });
});

describe("the commit and the sealed key", () => {
  it("accepts only the committed nonce", async () => {
    const request = await newHandoffRequest();
    expect(await revealMatches(request.publicKey, request.nonce, request.commit)).toBe(true);
    expect(await revealMatches(request.publicKey, new Uint8Array(16), request.commit)).toBe(false);
    expect(await revealMatches(request.publicKey, request.nonce.slice(0, 15), request.commit)).toBe(false);
  });

  it("opens a reply for this request and user only", async () => {
    const historyKey = newHistoryKey();
    const request = await newHandoffRequest();
    const answer = await newHandoffAnswer();
    const reply = await sealHandoff(historyKey, request.publicKey, answer, "u1");
    expect(reply).toHaveLength(92);
    expect(await openHandoff(reply, request, answer.bytes, "u1")).toEqual(historyKey);
    expect(await openHandoff(reply, request, answer.bytes, "u2")).toBeNull();
    const otherAnswer = await newHandoffAnswer();
    expect(await openHandoff(reply, request, otherAnswer.bytes, "u1")).toBeNull();
    expect(await openHandoff(reply.slice(0, 91), request, answer.bytes, "u1")).toBeNull();
    const tampered = concatBytes(reply.slice(0, 91), Uint8Array.of(reply[91]! ^ 1));
    expect(await openHandoff(tampered, request, answer.bytes, "u1")).toBeNull();
  });

  it("refuses to seal for a request key that is not 32 bytes", async () => {
    await expect(sealHandoff(newHistoryKey(), new Uint8Array(31), await newHandoffAnswer(), "u1")).rejects.toThrow(
      "handoff: bad request key",
    );
  });
});
