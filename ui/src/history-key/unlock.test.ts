import { beforeEach, describe, expect, it, vi } from "vitest";
import { base64url } from "../codec/base64";
import { errorBody, installFakeShell, json, type FakeShell } from "../session/testing/fake-shell";
import { sealWithPassword, sealWithRecoveryKey } from "./escrow";
import { makeRecoveryKey } from "./recovery-key";

const keys = vi.hoisted(() => ({ held: null as Uint8Array | null, stored: [] as Uint8Array[] }));
vi.mock("./vault-key", () => ({
  readHistoryKey: async () => keys.held,
  storeHistoryKey: async (key: Uint8Array) => void keys.stored.push(key),
}));
const login = vi.hoisted(() => ({ finish: vi.fn() }));
vi.mock("../signin/opaque", () => ({
  opaqueStartLogin: async () => ({ ke1: "KE1", state: "STATE" }),
  opaqueFinishLogin: login.finish,
}));

const EXPORT_KEY = base64url.encode(new Uint8Array(64).fill(7));
let shell: FakeShell;
let routes: Record<string, (body: Record<string, unknown>) => Response | Promise<Response>>;
const paths = () => shell.requests.map((request) => `${request.method} ${new URL(request.url).pathname}`);

beforeEach(async () => {
  vi.resetModules();
  keys.held = null;
  keys.stored = [];
  login.finish.mockReset().mockResolvedValue({ ke3: "KE3", exportKey: EXPORT_KEY });
  routes = { "DELETE /v1/sessions/key-request": () => new Response(null, { status: 204 }) };
  shell = await installFakeShell();
  shell.http = async (request) => {
    const route = routes[`${request.method} ${new URL(request.url).pathname}`];
    const text = await request.text();
    return route ? route(text ? JSON.parse(text) : {}) : errorBody(404, "not_found");
  };
});

const unlock = () => import("./unlock");

describe("unlockWithPassword", () => {
  it("opens the password escrow with the login's export key, stores the key and withdraws the key request", async () => {
    const historyKey = crypto.getRandomValues(new Uint8Array(32));
    const escrow = await sealWithPassword(historyKey, EXPORT_KEY);
    let finished: Record<string, unknown> = {};
    routes["POST /v1/auth/unlock/password/start"] = () => json(200, { flowId: "pf", ke2: "KE2", left: 2 });
    routes["POST /v1/auth/unlock/password/finish"] = (body) => {
      finished = body;
      return json(200, { historyKey: escrow });
    };
    await (await unlock()).unlockWithPassword("secret words");
    expect(login.finish).toHaveBeenCalledWith("secret words", "STATE", "KE2");
    expect(finished).toEqual({ flowId: "pf", ke3: "KE3" });
    expect(keys.stored).toEqual([historyKey]);
    expect(paths().at(-1)).toBe("DELETE /v1/sessions/key-request");
  });

  it.each([
    ["the login cannot finish: the start's tries left", () => login.finish.mockResolvedValue(null), 2],
    [
      "the service refuses the password: its remaining",
      () => (routes["POST /v1/auth/unlock/password/finish"] = () => json(400, { error: { code: "invalid_password", message: "No.", remaining: 1 } })),
      1,
    ],
  ])("a wrong password when %s", async (_, arrange, left) => {
    routes["POST /v1/auth/unlock/password/start"] = () => json(200, { flowId: "pf", ke2: "KE2", left: 2 });
    arrange();
    const failure = await (await unlock()).unlockWithPassword("wrong").catch((error: unknown) => error);
    expect(failure).toMatchObject({ name: "WrongPasswordLeft", left, message: "wrong password" });
    expect(keys.stored).toEqual([]);
  });

  it("passes a 429 on as it is", async () => {
    routes["POST /v1/auth/unlock/password/start"] = () => errorBody(429, "rate_limited", "Too many.", { "Retry-After": "600" });
    await expect((await unlock()).unlockWithPassword("x")).rejects.toMatchObject({ name: "ApiError", status: 429, retryAfter: 600 });
  });
});

describe("unlockWithRecoveryKey and replaceRecoveryKey", () => {
  it("stores the key when the text opens the escrow, and answers false when it does not", async () => {
    const historyKey = crypto.getRandomValues(new Uint8Array(32));
    const text = makeRecoveryKey();
    const recoveryKey = await sealWithRecoveryKey(historyKey, text);
    routes["GET /v1/accounts/me/recovery-key"] = () => json(200, { recoveryKey });
    const { unlockWithRecoveryKey } = await unlock();
    expect(await unlockWithRecoveryKey(makeRecoveryKey())).toBe(false);
    expect(paths()).not.toContain("DELETE /v1/sessions/key-request");
    expect(await unlockWithRecoveryKey(text)).toBe(true);
    expect(keys.stored).toEqual([historyKey]);
    expect(paths().at(-1)).toBe("DELETE /v1/sessions/key-request");
  });

  it("replaces the escrow with one the new text opens; without a history key it fails before any request", async () => {
    const { replaceRecoveryKey } = await unlock();
    await expect(replaceRecoveryKey()).rejects.toThrow("no history key on this device");
    expect(shell.requests).toEqual([]);

    keys.held = crypto.getRandomValues(new Uint8Array(32));
    let sent = "";
    routes["PUT /v1/accounts/me/recovery-key"] = (body) => {
      sent = String(body.recoveryKey);
      return new Response(null, { status: 204 });
    };
    const text = await replaceRecoveryKey();
    const { openWithRecoveryKey } = await import("./escrow");
    expect(await openWithRecoveryKey(sent, text)).toEqual(keys.held);
    expect(sent).not.toContain(text.replace(/-/g, ""));
  });
});
