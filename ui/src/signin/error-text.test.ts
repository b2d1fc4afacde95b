import { expect, it } from "vitest";
import { ApiError } from "../api/api-error";
import { signInErrorText } from "./error-text";

it.each([
  {
    name: "a 429 with Retry-After 61 adds the wait in whole minutes, rounded up",
    error: new ApiError({ status: 429, code: "rate_limited", message: "Too many codes.", retryAfter: 61 }),
    text: "Too many codes. Try again in 2 min.",
  },
  { name: "a 429 without Retry-After is its message", error: new ApiError({ status: 429, code: "x", message: "Slow down." }), text: "Slow down." },
  { name: "another ApiError is its message", error: new ApiError({ status: 400, code: "bad_code", message: "Wrong code." }), text: "Wrong code." },
  { name: "an abort shows nothing", error: new DOMException("Cancelled", "AbortError"), text: null },
  { name: "anything else is the connection text", error: new TypeError("fetch failed"), text: "Something went wrong. Check your connection and try again." },
])("$name", ({ error, text }) => {
  expect(signInErrorText(error)).toBe(text);
});
