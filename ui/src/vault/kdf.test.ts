import { describe, expect, it } from "vitest";
import { argon2Passcode, passcodeBytes, VAULT_KDF } from "./kdf";
import known from "./testing/argon2-known-answer.json";

const hex = (bytes: Uint8Array) => [...bytes].map((byte) => byte.toString(16).padStart(2, "0")).join("");
const salt = new TextEncoder().encode(known.salt);

describe("the passcode's Argon2id", () => {
  it("gives the bytes of the reference program at VAULT_KDF", async () => {
    expect(known.kdf).toEqual(VAULT_KDF);
    expect(hex(await argon2Passcode(passcodeBytes(known.passcode), salt, VAULT_KDF))).toBe(known.hashHex);
  });

  it("derives full-width digits as the ASCII ones (NFKC)", async () => {
    expect(hex(await argon2Passcode(passcodeBytes("１２３４"), salt, VAULT_KDF))).toBe(known.hashHex);
  });
});
