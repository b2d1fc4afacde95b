import { beforeEach, expect, test, vi } from "vitest";
import { FakeShell, json, installFakeShell } from "../session/testing/fake-shell";

let shell: FakeShell;

async function freshModules() {
  const [client, bridge, origins] = await Promise.all([import("./client"), import("../bridge/shell-bridge"), import("./origins")]);
  return { ...client, ...bridge, ...origins };
}

beforeEach(async () => {
  vi.resetModules();
  shell = await installFakeShell();
  shell.http = () => json(200, {});
});

test("requests go to the API base with JSON headers and the access token once held", async () => {
  const m = await freshModules();
  await m.apiClient().GET("/v1/accounts/me");
  await m.storeSession({ accessToken: "access-1" });
  await m.apiClient().PUT("/v1/premium/me", { body: { glow: true } });

  const [get, put] = shell.requests;
  expect(get!.url).toBe(`${m.apiBase}/v1/accounts/me`);
  expect(get!.headers.get("Accept")).toBe("application/json");
  expect(get!.headers.get("Content-Type")).toBeNull();
  expect(get!.headers.get("Authorization")).toBeNull();

  expect(put!.method).toBe("PUT");
  expect(put!.headers.get("Content-Type")).toBe("application/json");
  expect(put!.headers.get("Authorization")).toBe("Bearer access-1");
  expect(await put!.json()).toEqual({ glow: true });
});

test("each persona has one client of its own that sends X-Persona; the shared client sends none", async () => {
  const m = await freshModules();
  expect(m.apiClient("p-1")).toBe(m.apiClient("p-1"));
  expect(m.apiClient()).toBe(m.apiClient());
  expect(m.apiClient("p-1")).not.toBe(m.apiClient("p-2"));
  await m.apiClient("p-1").GET("/v1/accounts/me");
  await m.apiClient("p-2").GET("/v1/accounts/me");
  await m.apiClient().GET("/v1/accounts/me");
  expect(shell.requests.map((r) => r.headers.get("X-Persona"))).toEqual(["p-1", "p-2", null]);
});

test("a client made for another base sends there", async () => {
  const m = await freshModules();
  await m.createApiClient("https://localhost:9443/").GET("/v1/privacy");
  expect(shell.requests[0]!.url).toBe("https://localhost:9443/v1/privacy");
});
