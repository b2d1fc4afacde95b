// Readers of the sign-in and hand-off request fields; each gives the typed value or a 400.
import { bytesField, objectField, oneOfField, textField } from "./body-fields.ts";
import { badRequest, ServiceError } from "./http.ts";
import { POW_PURPOSES, type PowPurpose } from "./proof-of-work.ts";
import type { DeviceInfo } from "./store.ts";

const EMAIL = /^[^\s@]+@[^\s@]+$/;
const QR_TOKEN = /^[A-Za-z0-9_-]{43}$/;
const NONCE = /^[0-9]{1,20}$/;
const MAX_OPAQUE_MESSAGE = 2048;

export const ESCROW_BYTES = 61;
const ESCROW_FORMAT = 0x01;

export const flowExpired = () => new ServiceError(410, "flow_expired", "This login has expired. Please start again.");

/** A text of at most `maxChars` characters, possibly empty. */
function boundedText(value: unknown, name: string, maxChars: number): string {
  if (typeof value !== "string" || value.length > maxChars) throw badRequest(`${name} must be a text of at most ${maxChars} characters.`);
  return value;
}

export function emailField(value: unknown): string {
  const email = textField(value, "email", 254).trim();
  if (!EMAIL.test(email)) throw badRequest("Enter a valid email address.");
  return email;
}

export const flowIdField = (value: unknown): string => textField(value, "flowId", 128);

export const codeField = (value: unknown): string => boundedText(value, "code", 32).trim();

export function purposeField(value: unknown): PowPurpose {
  return oneOfField(value, "purpose", POW_PURPOSES);
}

export function powField(value: unknown): { challenge: string; nonce: string } {
  const pow = objectField(value, "pow");
  const challenge = textField(pow.challenge, "pow.challenge", 128);
  if (typeof pow.nonce !== "string" || !NONCE.test(pow.nonce)) throw badRequest("pow.nonce must be a decimal number.");
  return { challenge, nonce: pow.nonce };
}

export function deviceField(value: unknown): DeviceInfo {
  const device = objectField(value, "device");
  return {
    name: boundedText(device.name, "device.name", 128),
    platform: boundedText(device.platform, "device.platform", 32),
    appVersion: boundedText(device.appVersion, "device.appVersion", 32),
  };
}

export function transportField(value: unknown): void {
  if (value !== "bearer") throw badRequest("Unsupported token transport.");
}

export function qrTokenField(value: unknown): string {
  if (typeof value !== "string" || !QR_TOKEN.test(value)) throw badRequest("qrToken must be 43 base64url characters.");
  return value;
}

/** Canonical base64url of exactly `length` bytes; answers the text as sent. */
export function bytesOfLength(value: unknown, name: string, length: number): string {
  if (bytesField(value, name, length).length !== length) throw badRequest(`${name} must be ${length} bytes.`);
  return value as string;
}

/** An escrow of the history key: 61 bytes starting with the format byte 1. */
export function escrowField(value: unknown, name: string): string {
  const text = bytesOfLength(value, name, ESCROW_BYTES);
  if (Buffer.from(text, "base64url")[0] !== ESCROW_FORMAT) throw badRequest(`${name} has an unknown format.`);
  return text;
}

/** An OPAQUE message as the client gives it. */
export function opaqueMessageField(value: unknown, name: string): string {
  const text = textField(value, name, MAX_OPAQUE_MESSAGE);
  bytesField(text, name);
  return text;
}
