import { describe, expect, it } from "vitest";
import { webBase } from "../api/origins";
import { base64url } from "../codec/base64";
import { parseQrLink, qrLoginCode, qrSignInLink } from "./qr-link";

const token = "T".repeat(42) + "_";
const secret = Uint8Array.from({ length: 32 }, (_, i) => i * 7);
const secretText = base64url.encode(secret);

describe("parseQrLink", () => {
  it.each([
    { name: "a whole link", text: `${webBase}/qr#${token}.${secretText}`, want: { token, secret } },
    { name: "the pasted part with blanks around", text: `  ${token}.${secretText}\n`, want: { token, secret } },
    { name: "anything before the last #", text: `junk#more#${token}.${secretText}`, want: { token, secret } },
    { name: "the token alone", text: token, want: { token } },
    { name: "a malformed secret", text: `${token}.${secretText.slice(1)}`, want: { token } },
    { name: "a secret outside the alphabet", text: `${token}.${"+".repeat(43)}`, want: { token } },
    { name: "a 42-character token", text: token.slice(1), want: null },
    { name: "a 44-character token", text: `${token}A`, want: null },
    { name: "a token with a foreign symbol", text: `${token.slice(1)}=`, want: null },
    { name: "an empty text", text: "", want: null },
  ])("$name", ({ text, want }) => {
    expect(parseQrLink(text)).toEqual(want);
  });

  it("reads back the link it makes", () => {
    const link = qrSignInLink({ flowId: "f", qrToken: token, secret });
    expect(link).toBe(`${webBase}/qr#${token}.${secretText}`);
    expect(qrLoginCode(link)).toBe(`${token}.${secretText}`);
    expect(parseQrLink(link)).toEqual({ token, secret });
  });
});
