// The QR-login link: the web host, "/qr#", the token, "." and the base64url secret.
import { webBase } from "../api/origins";
import { base64url } from "../codec/base64";

export interface QrCodeValue {
  token: string;
  secret?: Uint8Array;
}

export interface QrSignIn {
  flowId: string;
  qrToken: string;
  /** Made here; never sent to the service. */
  secret: Uint8Array;
}

const PIECE = /^[A-Za-z0-9_-]{43}$/;

export function qrSignInLink(signIn: QrSignIn): string {
  return `${webBase}/qr#${signIn.qrToken}.${base64url.encode(signIn.secret)}`;
}

/** The text shown for pasting: the part after the "#". */
export function qrLoginCode(link: string): string {
  return link.slice(link.lastIndexOf("#") + 1);
}

export function parseQrLink(text: string): QrCodeValue | null {
  const [token, secret] = qrLoginCode(text.trim()).split(".");
  if (token === undefined || !PIECE.test(token)) return null;
  return secret !== undefined && PIECE.test(secret) ? { token, secret: base64url.decode(secret) } : { token };
}
