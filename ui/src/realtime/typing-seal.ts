// Typing indicators sealed with AES-256-GCM under a chat's typing key: the payload is the 12-byte
// IV followed by the ciphertext and its tag, bound to the chat by the additional data.
import { base64url } from "../codec/base64";
import { IV_BYTES, seal, unseal } from "../crypto/sealing";

export const TYPING_EXPORT_LABEL = "tarnwick typing";
export const TYPING_KEY_BYTES = 32;
const additionalData = (chatId: string) => `tarnwick typing v1 ${chatId}`;

export interface TypingContent {
  t: "typing";
  u: string;
}

/** The base64url payload of a typing indicator of `userId` in the chat. */
export async function sealTyping(key: CryptoKey, chatId: string, userId: string): Promise<string> {
  const content: TypingContent = { t: "typing", u: userId };
  const { iv, ct } = await seal(key, additionalData(chatId), new TextEncoder().encode(JSON.stringify(content)));
  const payload = new Uint8Array(iv.length + ct.length);
  payload.set(iv);
  payload.set(ct, iv.length);
  return base64url.encode(payload);
}

/** The parsed plaintext of a payload; rejects when the key, the chat or the bytes do not fit. */
export async function openEphemeral(key: CryptoKey, chatId: string, payload: Uint8Array): Promise<unknown> {
  const plain = await unseal(key, additionalData(chatId), {
    iv: payload.subarray(0, IV_BYTES),
    ct: payload.subarray(IV_BYTES),
  });
  return JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(plain));
}

/** The typing user of an opened payload, or null when it is not a typing indicator. */
export function typingUser(content: unknown): string | null {
  if (typeof content !== "object" || content === null) return null;
  const { t, u } = content as Record<string, unknown>;
  return t === "typing" && typeof u === "string" ? u : null;
}
