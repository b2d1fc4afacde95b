// The hand-off's key agreement between two sessions of one account: a committed X25519 request,
// an answer, a reveal of the request nonce, a six-digit code both users compare, and the sealed key.
import { deriveAesKey } from "../crypto/sealing";
import { sealBytes, unsealBytes } from "../vault/sealed-bytes";
import { concatBytes, constantTimeEqual, randomBytes, sha256, utf8 } from "./crypto";

const COMMIT_LABEL = "velmor handoff commit v2";
const CODE_LABEL = "velmor handoff code v2";
const SEAL_INFO = "velmor history-key handoff v1";
const PUBLIC_KEY_BYTES = 32;
const NONCE_BYTES = 16;
export const ANSWER_BYTES = NONCE_BYTES + PUBLIC_KEY_BYTES;
export const REPLY_BYTES = PUBLIC_KEY_BYTES + 12 + 48;

const X25519 = { name: "X25519" } as const;

export interface HandoffKeys {
  privateKey: CryptoKey;
  publicKey: Uint8Array;
  nonce: Uint8Array;
}

export interface HandoffRequest extends HandoffKeys {
  commit: Uint8Array;
}

export interface HandoffAnswer extends HandoffKeys {
  /** The answer nonce followed by the answer public key. */
  bytes: Uint8Array;
}

async function newKeys(): Promise<HandoffKeys> {
  const pair = (await crypto.subtle.generateKey(X25519, true, ["deriveBits"])) as CryptoKeyPair;
  const publicKey = new Uint8Array(await crypto.subtle.exportKey("raw", pair.publicKey));
  return { privateKey: pair.privateKey, publicKey, nonce: randomBytes(NONCE_BYTES) };
}

const commitOf = (requestPublicKey: Uint8Array, nonce: Uint8Array) => sha256(utf8(COMMIT_LABEL), requestPublicKey, nonce);

export async function newHandoffRequest(): Promise<HandoffRequest> {
  const keys = await newKeys();
  return { ...keys, commit: await commitOf(keys.publicKey, keys.nonce) };
}

export async function newHandoffAnswer(): Promise<HandoffAnswer> {
  const keys = await newKeys();
  return { ...keys, bytes: concatBytes(keys.nonce, keys.publicKey) };
}

/** Whether a revealed nonce is the one the request committed to. */
export async function revealMatches(requestPublicKey: Uint8Array, revealedNonce: Uint8Array, commit: Uint8Array): Promise<boolean> {
  if (revealedNonce.length !== NONCE_BYTES) return false;
  return constantTimeEqual(await commitOf(requestPublicKey, revealedNonce), commit);
}

/** The code both screens show: "123 456". */
export async function handoffCode(requestPublicKey: Uint8Array, answer: Uint8Array, requestNonce: Uint8Array): Promise<string> {
  if (requestPublicKey.length !== PUBLIC_KEY_BYTES || answer.length !== ANSWER_BYTES || requestNonce.length !== NONCE_BYTES) {
    throw new Error("handoff: bad code input");
  }
  const answerNonce = answer.subarray(0, NONCE_BYTES);
  const answerPublicKey = answer.subarray(NONCE_BYTES);
  const digest = await sha256(utf8(CODE_LABEL), requestPublicKey, answerPublicKey, requestNonce, answerNonce);
  const number = new DataView(digest.buffer, digest.byteOffset, 4).getUint32(0) % 1_000_000;
  const digits = String(number).padStart(6, "0");
  return `${digits.slice(0, 3)} ${digits.slice(3)}`;
}

async function sealingKey(privateKey: CryptoKey, peerPublicKey: Uint8Array, salt: Uint8Array): Promise<CryptoKey> {
  const peer = await crypto.subtle.importKey("raw", peerPublicKey as Uint8Array<ArrayBuffer>, X25519, false, []);
  const shared = new Uint8Array(await crypto.subtle.deriveBits({ name: "X25519", public: peer }, privateKey, 256));
  return deriveAesKey(shared, SEAL_INFO, salt);
}

/** The answer public key, IV, ciphertext and tag of the history key (92 bytes). */
export async function sealHandoff(historyKey: Uint8Array, requestPublicKey: Uint8Array, answer: HandoffAnswer, userId: string): Promise<Uint8Array> {
  if (requestPublicKey.length !== PUBLIC_KEY_BYTES) throw new Error("handoff: bad request key");
  const key = await sealingKey(answer.privateKey, requestPublicKey, concatBytes(requestPublicKey, answer.publicKey));
  return concatBytes(answer.publicKey, await sealBytes(key, userId, historyKey));
}

/** The history key of a reply, or null unless it is sealed for this request by the answer seen. */
export async function openHandoff(reply: Uint8Array, request: HandoffRequest, answer: Uint8Array, userId: string): Promise<Uint8Array | null> {
  if (reply.length !== REPLY_BYTES || answer.length !== ANSWER_BYTES) return null;
  const answerPublicKey = reply.subarray(0, PUBLIC_KEY_BYTES);
  if (!constantTimeEqual(answerPublicKey, answer.subarray(NONCE_BYTES))) return null;
  try {
    const key = await sealingKey(request.privateKey, answerPublicKey, concatBytes(request.publicKey, answerPublicKey));
    return await unsealBytes(key, userId, reply.subarray(PUBLIC_KEY_BYTES));
  } catch {
    return null;
  }
}
