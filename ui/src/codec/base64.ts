// The web client's two Base64 codecs: standard padded Base64, and base64url without padding (the
// form of binary fields on the service's wire). Decoding failures are the platform's own errors.

const SLICE = 32_768;

/** The platform's own codec of byte arrays, where it has one: many times faster on large fields. */
interface NativeBase64 {
  fromBase64?: (text: string, options?: { alphabet: "base64" | "base64url" }) => Uint8Array;
}
const nativeDecode = (Uint8Array as unknown as NativeBase64).fromBase64?.bind(Uint8Array);
const nativeEncode = (Uint8Array.prototype as { toBase64?: (this: Uint8Array) => string }).toBase64;

function encode(bytes: Uint8Array): string {
  if (nativeEncode) return nativeEncode.call(bytes);
  let binary = "";
  for (let at = 0; at < bytes.length; at += SLICE) {
    binary += String.fromCharCode(...bytes.subarray(at, at + SLICE));
  }
  return btoa(binary);
}

function decode(text: string): Uint8Array {
  if (nativeDecode) {
    try {
      return nativeDecode(text);
    } catch {
      // the platform's error of `atob` below, as callers have always seen it
    }
  }
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let at = 0; at < binary.length; at += 1) bytes[at] = binary.charCodeAt(at);
  return bytes;
}

export const base64 = { encode, decode } as const;

/** ASCII white space, which the platform's decoder skips and `atob` refuses in an unpadded field. */
const WHITE_SPACE = /[\t\n\f\r ]/;

export const base64url = {
  encode(bytes: Uint8Array): string {
    return encode(bytes).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  },
  decode(text: string): Uint8Array {
    if (nativeDecode && !WHITE_SPACE.test(text)) {
      try {
        return nativeDecode(text, { alphabet: "base64url" });
      } catch {
        // a field in the standard alphabet or partly padded: read as below
      }
    }
    const standard = text.replace(/-/g, "+").replace(/_/g, "/");
    return decode(standard.padEnd(Math.ceil(standard.length / 4) * 4, "="));
  },
} as const;
