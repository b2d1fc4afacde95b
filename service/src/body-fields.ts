// Readers of request fields: each gives the typed value or answers 400 "bad_request" naming the field.
import { badRequest } from "./http.ts";

const BASE64URL = /^[A-Za-z0-9_-]*$/;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

/** Canonical unpadded base64url of non-empty bytes, at most `maxBytes` of them. */
export function bytesField(value: unknown, name: string, maxBytes = Infinity): Buffer {
  if (typeof value !== "string" || !BASE64URL.test(value)) throw badRequest(`${name} must be base64url.`);
  const bytes = Buffer.from(value, "base64url");
  if (bytes.toString("base64url") !== value) throw badRequest(`${name} must be base64url.`);
  if (bytes.length === 0) throw badRequest(`${name} is empty.`);
  if (bytes.length > maxBytes) throw badRequest(`${name} is too large.`);
  return bytes;
}

/** A lower-case UUID text. */
export function uuidField(value: unknown, name: string): string {
  if (typeof value !== "string" || !UUID.test(value)) throw badRequest(`${name} must be a lower-case UUID.`);
  return value;
}

export const isUuid = (value: unknown): value is string => typeof value === "string" && UUID.test(value);

export function textField(value: unknown, name: string, maxChars: number): string {
  if (typeof value !== "string" || value === "" || value.length > maxChars) {
    throw badRequest(`${name} must be a text of 1 to ${maxChars} characters.`);
  }
  return value;
}

export function booleanField(value: unknown, name: string): boolean {
  if (typeof value !== "boolean") throw badRequest(`${name} must be true or false.`);
  return value;
}

export function optionalBoolean(value: unknown, name: string): boolean | undefined {
  return value === undefined ? undefined : booleanField(value, name);
}

/** A whole number from `min` to `max`. */
export function integerField(value: unknown, name: string, min: number, max = Number.MAX_SAFE_INTEGER): number {
  if (typeof value !== "number" || !Number.isInteger(value) || value < min || value > max) {
    throw badRequest(`${name} must be a whole number from ${min} to ${max}.`);
  }
  return value;
}

/** A query parameter that is a whole number, or the default when absent. */
export function integerQuery(query: URLSearchParams, name: string, fallback: number, min: number, max: number): number {
  const text = query.get(name);
  if (text === null || text === "") return fallback;
  if (!/^\d+$/.test(text)) throw badRequest(`${name} must be a whole number from ${min} to ${max}.`);
  return integerField(Number(text), name, min, max);
}

/** A list of at most `maxItems` elements, each read with `item`. */
export function listField<T>(value: unknown, name: string, maxItems: number, item: (element: unknown) => T): T[] {
  if (!Array.isArray(value)) throw badRequest(`${name} must be a list.`);
  if (value.length > maxItems) throw badRequest(`${name} may hold at most ${maxItems} entries.`);
  return value.map(item);
}

export function objectField(value: unknown, name: string): Record<string, unknown> {
  if (typeof value !== "object" || value === null || Array.isArray(value)) throw badRequest(`${name} must be an object.`);
  return value as Record<string, unknown>;
}

/** One of the allowed values. */
export function oneOfField<T extends string | number>(value: unknown, name: string, allowed: readonly T[]): T {
  if (!allowed.includes(value as T)) throw badRequest(`${name} must be one of ${allowed.join(", ")}.`);
  return value as T;
}
