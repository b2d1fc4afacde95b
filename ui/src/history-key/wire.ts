import { base64url } from "../codec/base64";

/** The bytes of a base64url field, or null when it is absent or not base64url. */
export function bytesOf(field: string | null | undefined): Uint8Array | null {
  if (typeof field !== "string" || !/^[A-Za-z0-9_-]*$/.test(field)) return null;
  try {
    return base64url.decode(field);
  } catch {
    return null;
  }
}
