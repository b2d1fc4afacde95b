import { beforeEach, describe, expect, test, vi } from "vitest";
import { errorBody, FakeShell, json, installFakeShell } from "../session/testing/fake-shell";

const shell: FakeShell = await installFakeShell();
const { expectData } = await import("./expect-data");
const { apiClient } = await import("./client");
const { ApiError } = await import("./api-error");

beforeEach(() => {
  shell.reset();
});

const getMe = () => expectData(apiClient().GET("/v1/accounts/me"));

describe("expectData", () => {
  const failures: { name: string; response: () => Response; expected: Record<string, unknown> }[] = [
    {
      name: "429 with Retry-After 120 keeps code, message and the wait",
      response: () => errorBody(429, "rate_limited", "Too many tries.", { "Retry-After": "120" }),
      expected: { status: 429, code: "rate_limited", message: "Too many tries.", retryAfter: 120, remaining: undefined },
    },
    {
      name: "Retry-After of 0 gives no wait",
      response: () => errorBody(429, "rate_limited", "Too many tries.", { "Retry-After": "0" }),
      expected: { status: 429, retryAfter: undefined },
    },
    {
      name: "Retry-After as an HTTP date gives no wait",
      response: () => errorBody(429, "rate_limited", "x", { "Retry-After": "Wed, 21 Oct 2026 07:28:00 GMT" }),
      expected: { status: 429, retryAfter: undefined },
    },
    {
      name: "no Retry-After gives no wait",
      response: () => errorBody(429, "rate_limited"),
      expected: { retryAfter: undefined },
    },
    {
      name: "500 with an HTML body gives the defaults",
      response: () => new Response("<html><body>Bad gateway</body></html>", { status: 500, headers: { "Content-Type": "text/html" } }),
      expected: { status: 500, code: "unexpected", message: "Something went wrong. Please try again." },
    },
    {
      name: "an error without a body gives the defaults",
      response: () => new Response(null, { status: 503, headers: { "Content-Length": "0" } }),
      expected: { status: 503, code: "unexpected", message: "Something went wrong. Please try again." },
    },
    {
      name: "fields of the wrong type are left out",
      response: () => json(400, { error: { code: 7, message: ["no"], remaining: "2" } }),
      expected: { code: "unexpected", message: "Something went wrong. Please try again.", remaining: undefined },
    },
    {
      name: "a numeric remaining is kept as it is",
      response: () => json(400, { error: { code: "wrong_code", message: "Wrong code.", remaining: 2 } }),
      expected: { code: "wrong_code", message: "Wrong code.", remaining: 2 },
    },
    {
      name: "remaining zero is still a number",
      response: () => json(400, { error: { code: "wrong_code", message: "Wrong code.", remaining: 0 } }),
      expected: { remaining: 0 },
    },
  ];
  test.each(failures)("$name", async ({ response, expected }) => {
    shell.http = response;
    const error = await getMe().catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect((error as Error).name).toBe("ApiError");
    for (const [key, value] of Object.entries(expected)) expect((error as unknown as Record<string, unknown>)[key]).toBe(value);
  });

  const empties = [
    { name: "204", response: () => new Response(null, { status: 204 }) },
    { name: "200 with an empty body", response: () => new Response("", { status: 200 }) },
    { name: "200 with Content-Length 0", response: () => new Response(null, { status: 200, headers: { "Content-Length": "0" } }) },
  ];
  test.each(empties)("$name gives no data and no error", async ({ response }) => {
    shell.http = response;
    await expect(getMe()).resolves.toBeUndefined();
  });

  test("2xx JSON is the data", async () => {
    shell.http = () => json(200, { id: "u1", username: "alice" });
    await expect(getMe()).resolves.toEqual({ id: "u1", username: "alice" });
  });

  test("a failure of the bridge passes unchanged", async () => {
    shell.http = () => Promise.reject(new Error("Connection refused"));
    await expect(getMe()).rejects.toThrow(new TypeError("Connection refused"));
  });
});
