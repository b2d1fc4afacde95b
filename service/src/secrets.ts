// Secrets the service checks (codes, tokens, numbers) are kept as SHA-256 digests and compared in
// constant time.
import { createHash, randomBytes, timingSafeEqual } from "node:crypto";

export const digestOf = (secret: string): Buffer => createHash("sha256").update(secret, "utf8").digest();

/** Whether the secret's digest is the kept one, in time independent of where they differ. */
export const matchesDigest = (secret: string, digest: Buffer): boolean => timingSafeEqual(digestOf(secret), digest);

/** A random base64url text of `bytes` random bytes. */
export const randomToken = (bytes = 32): string => randomBytes(bytes).toString("base64url");
