// Delete tokens: 32 random bytes whose SHA-256 the service keeps with the message.
import { base64url } from "../codec/base64";

export interface DeleteToken {
  token: string;
  hash: string;
}

export async function newDeleteToken(): Promise<DeleteToken> {
  const token = crypto.getRandomValues(new Uint8Array(32));
  const hash = new Uint8Array(await crypto.subtle.digest("SHA-256", token as BufferSource));
  return { token: base64url.encode(token), hash: base64url.encode(hash) };
}
