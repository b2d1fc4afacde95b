// The passcode's Argon2id (version 0x13, through hash-wasm) and the bounds of the parameters a stored
// vault may ask for, so that a damaged or planted `meta` cannot start a derivation of any size.
import { argon2id } from "hash-wasm";
import { isBytes } from "../crypto/sealing";

export interface KdfParams {
  /** Passes. */
  t: number;
  /** Memory in KiB. */
  m: number;
  /** Lanes. */
  p: number;
}

export const VAULT_KDF: Readonly<KdfParams> = Object.freeze({ t: 3, m: 65_536, p: 1 });
export const SALT_BYTES = 16;
const HASH_BYTES = 32;

/** Derives 32 bytes from the normalised passcode's UTF-8 bytes; the caller zeroes both. */
export type PasscodeDerivation = (
  passcode: Uint8Array,
  salt: Uint8Array,
  kdf: Readonly<KdfParams>,
) => Promise<Uint8Array>;

const within = (value: unknown, low: number, high: number) =>
  Number.isInteger(value) && (value as number) >= low && (value as number) <= high;

export function kdfWithinBounds(kdf: unknown, salt: unknown): kdf is KdfParams {
  if (typeof kdf !== "object" || kdf === null) return false;
  const { t, m, p } = kdf as Partial<KdfParams>;
  return (
    within(t, 1, 10) &&
    within(m, 8_192, 262_144) &&
    within(p, 1, 4) &&
    isBytes(salt) &&
    salt.length === SALT_BYTES
  );
}

/** Lets the page paint (a busy label) before the derivation holds its thread. */
function yieldToPage(): Promise<void> {
  return new Promise((resolve) => {
    const next = () => setTimeout(resolve, 0);
    if (typeof requestAnimationFrame === "function" && !document.hidden) requestAnimationFrame(next);
    else next();
  });
}

export const argon2Passcode: PasscodeDerivation = async (passcode, salt, kdf) => {
  await yieldToPage();
  return argon2id({
    password: passcode,
    salt,
    iterations: kdf.t,
    memorySize: kdf.m,
    parallelism: kdf.p,
    hashLength: HASH_BYTES,
    outputType: "binary",
  });
};

/** The passcode as it is derived from: NFKC, then UTF-8. */
export const passcodeBytes = (passcode: string) => new TextEncoder().encode(passcode.normalize("NFKC"));
