// The web client's two Base64 codecs: standard padded Base64, and base64url without padding (the
// form of binary fields on the service's wire). Decoding failures are the platform's own errors.

const SLICE = 32_768;

function encode(bytes: Uint8Array): string {
  let binary = "";
  for (let at = 0; at < bytes.length; at += SLICE) {
    binary += String.fromCharCode(...bytes.subarray(at, at + SLICE));
  }
  return btoa(binary);
}

function decode(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let at = 0; at < binary.length; at += 1) bytes[at] = binary.charCodeAt(at);
  return bytes;
}

export const base64 = { encode, decode } as const;

export const base64url = {
  encode(bytes: Uint8Array): string {
    return encode(bytes).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  },
  decode(text: string): Uint8Array {
    const standard = text.replace(/-/g, "+").replace(/_/g, "/");
    return decode(standard.padEnd(Math.ceil(standard.length / 4) * 4, "="));
  },
} as const;
