import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { errorBody, FakeShell, json, installFakeShell } from "./testing/fake-shell";

let shell: FakeShell;

async function freshLimits() {
  return import("./account-limits");
}

const info = (values: Record<string, unknown>) => json(200, { values, mine: {}, badges: {} });
const gets = () => shell.requests.filter((r) => r.method === "GET").length;

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.resetModules();
  shell = await installFakeShell();
  shell.http = () => info({ max_file_bytes: 1000, bio_chars: 140 });
});
afterEach(() => vi.useRealTimers());

test("calls within 60 seconds share one request, also while it is pending; a forced call makes a new one", async () => {
  const limits = await freshLimits();
  const first = limits.loadAccountInfo();
  const second = limits.loadAccountInfo();
  expect(second).toBe(first);
  await first;
  vi.advanceTimersByTime(30_000);
  await limits.loadAccountInfo();
  expect(gets()).toBe(1);
  await limits.loadAccountInfo(true);
  expect(gets()).toBe(2);
  vi.advanceTimersByTime(60_000);
  await limits.loadAccountInfo();
  expect(gets()).toBe(3);
});

test("after a failed request the next call makes a new one", async () => {
  const limits = await freshLimits();
  shell.http = () => errorBody(503, "unavailable");
  await expect(limits.loadAccountInfo()).rejects.toMatchObject({ status: 503 });
  shell.http = () => info({ bio_chars: 140 });
  await expect(limits.loadAccountInfo()).resolves.toMatchObject({ values: { bio_chars: 140 } });
  expect(gets()).toBe(2);
});

test("a failed request does not drop a newer one from the cache", async () => {
  const limits = await freshLimits();
  let fail = true;
  shell.http = () => (fail ? errorBody(503, "unavailable") : info({ bio_chars: 140 }));
  const failing = limits.loadAccountInfo();
  fail = false;
  const forced = limits.loadAccountInfo(true);
  await failing.catch(() => undefined);
  await forced;
  expect(limits.loadAccountInfo()).toBe(forced);
});

test.each([
  { name: "the service's number", http: () => info({ bio_chars: 140 }), expected: 140 },
  { name: "missing", http: () => info({}), expected: 300 },
  { name: "not a number", http: () => info({ bio_chars: "140" }), expected: 300 },
  { name: "a failed request", http: () => errorBody(500, "broken"), expected: 300 },
  { name: "no values at all", http: () => json(200, {}), expected: 300 },
])("accountLimit of bio_chars: $name gives $expected", async ({ http, expected }) => {
  const limits = await freshLimits();
  shell.http = http;
  await expect(limits.accountLimit("bio_chars", 300)).resolves.toBe(expected);
});

test("saving badge settings sends the whole object, then drops the cache and tells every listener", async () => {
  const limits = await freshLimits();
  await limits.loadAccountInfo();
  const listener = vi.fn();
  const stop = limits.onAccountInfoChange(listener);
  shell.http = (request) => (request.method === "PUT" ? new Response(null, { status: 204 }) : info({}));
  await limits.saveBadgeSettings({ emojiStatus: "🦉", glow: true });
  const put = shell.requests.find((r) => r.method === "PUT")!;
  expect(new URL(put.url).pathname).toBe("/v1/premium/me");
  expect(await put.json()).toEqual({ emojiStatus: "🦉", glow: true });
  expect(listener).toHaveBeenCalledTimes(1);
  await limits.loadAccountInfo();
  expect(gets()).toBe(2);
  stop();
  limits.invalidateAccountInfo();
  expect(listener).toHaveBeenCalledTimes(1);
});

test("a failed save passes an ApiError on and keeps the cache", async () => {
  const limits = await freshLimits();
  await limits.loadAccountInfo();
  const listener = vi.fn();
  limits.onAccountInfoChange(listener);
  shell.http = () => errorBody(400, "bad_request", "The label is too long.");
  await expect(limits.saveBadgeSettings({ ownLabel: "x" })).rejects.toMatchObject({ name: "ApiError", status: 400 });
  expect(listener).not.toHaveBeenCalled();
});
