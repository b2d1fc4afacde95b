import { beforeEach, describe, expect, test, vi } from "vitest";
import { errorBody, FakeShell, json, installFakeShell } from "./testing/fake-shell";

let shell: FakeShell;

async function freshModules() {
  const [session, account, bridge, apiError, signedOut] = await Promise.all([
    import("./with-session"),
    import("./account"),
    import("../bridge/shell-bridge"),
    import("../api/api-error"),
    import("./signed-out"),
  ]);
  return { ...session, ...account, ...bridge, ...apiError, ...signedOut };
}

type Answer = () => Response;
const me = () => json(200, { id: "u1", username: "alice" });
const expired = () => errorBody(401, "unauthorized");
const refreshed = (accessToken?: string, refreshToken?: string) => () =>
  json(200, { ...(accessToken ? { accessToken } : {}), ...(refreshToken ? { refreshToken } : {}) });

/** Answers each path with the next of its answers, in order. */
function script(answers: Record<string, Answer[]>) {
  const queues = new Map(Object.entries(answers).map(([path, list]) => [path, [...list]]));
  shell.http = (request) => {
    const next = queues.get(new URL(request.url).pathname)?.shift();
    if (!next) throw new Error(`unexpected request ${request.url}`);
    return next();
  };
}

const paths = () => shell.requests.map((r) => new URL(r.url).pathname);

beforeEach(async () => {
  vi.resetModules();
  shell = await installFakeShell();
  shell.keychain = "refresh-1";
});

describe("withSession", () => {
  const cases: {
    name: string;
    answers: Record<string, Answer[]>;
    keychain?: string | null;
    result: "account" | "SignedOut" | number;
    requests: string[];
  }[] = [
    {
      name: "401, refresh, retry succeeds in three requests",
      answers: { "/v1/accounts/me": [expired, me], "/v1/auth/refresh": [refreshed("access-2", "refresh-2")] },
      result: "account",
      requests: ["/v1/accounts/me", "/v1/auth/refresh", "/v1/accounts/me"],
    },
    {
      name: "401 twice gives SignedOut without a second refresh",
      answers: { "/v1/accounts/me": [expired, expired], "/v1/auth/refresh": [refreshed("access-2", "refresh-2")] },
      result: "SignedOut",
      requests: ["/v1/accounts/me", "/v1/auth/refresh", "/v1/accounts/me"],
    },
    {
      name: "403 passes on with no refresh",
      answers: { "/v1/accounts/me": [() => errorBody(403, "forbidden")] },
      result: 403,
      requests: ["/v1/accounts/me"],
    },
    {
      name: "500 on the first try passes on with no refresh",
      answers: { "/v1/accounts/me": [() => errorBody(500, "broken")] },
      result: 500,
      requests: ["/v1/accounts/me"],
    },
    {
      name: "a refresh answered 503 passes on",
      answers: { "/v1/accounts/me": [expired], "/v1/auth/refresh": [() => errorBody(503, "unavailable")] },
      result: 503,
      requests: ["/v1/accounts/me", "/v1/auth/refresh"],
    },
    {
      name: "a refused refresh (401) gives SignedOut",
      answers: { "/v1/accounts/me": [expired], "/v1/auth/refresh": [expired] },
      result: "SignedOut",
      requests: ["/v1/accounts/me", "/v1/auth/refresh"],
    },
    {
      name: "a refused refresh (403) gives SignedOut",
      answers: { "/v1/accounts/me": [expired], "/v1/auth/refresh": [() => errorBody(403, "revoked")] },
      result: "SignedOut",
      requests: ["/v1/accounts/me", "/v1/auth/refresh"],
    },
    {
      name: "no stored refresh token gives SignedOut without a refresh request",
      answers: { "/v1/accounts/me": [expired] },
      keychain: null,
      result: "SignedOut",
      requests: ["/v1/accounts/me"],
    },
    {
      name: "a retry failing otherwise passes that error on",
      answers: { "/v1/accounts/me": [expired, () => errorBody(502, "bad_gateway")], "/v1/auth/refresh": [refreshed("a", "r")] },
      result: 502,
      requests: ["/v1/accounts/me", "/v1/auth/refresh", "/v1/accounts/me"],
    },
  ];

  test.each(cases)("$name", async ({ answers, keychain, result, requests }) => {
    const m = await freshModules();
    if (keychain !== undefined) shell.keychain = keychain;
    script(answers);
    const signedOutEvents = vi.fn();
    window.addEventListener("tw-signed-out", signedOutEvents);
    try {
      const outcome = await m.fetchMe().catch((e: unknown) => e);
      if (result === "account") expect(outcome).toEqual({ id: "u1", username: "alice" });
      else if (result === "SignedOut") {
        expect(outcome).toBeInstanceOf(m.SignedOut);
        expect((outcome as Error).name).toBe("SignedOut");
        expect((outcome as Error).message).toBe("signed out");
      } else {
        expect(outcome).toBeInstanceOf(m.ApiError);
        expect((outcome as InstanceType<typeof m.ApiError>).status).toBe(result);
      }
      expect(signedOutEvents).toHaveBeenCalledTimes(result === "SignedOut" ? 1 : 0);
      expect(paths()).toEqual(requests);
    } finally {
      window.removeEventListener("tw-signed-out", signedOutEvents);
    }
  });

  test("the refresh sends the stored token with the bearer transport, and the retry the new access token", async () => {
    const m = await freshModules();
    await m.storeSession({ accessToken: "access-1" });
    script({ "/v1/accounts/me": [expired, me], "/v1/auth/refresh": [refreshed("access-2", "refresh-2")] });
    await m.fetchMe();
    const [first, refresh, retry] = shell.requests;
    expect(first!.headers.get("Authorization")).toBe("Bearer access-1");
    expect(await refresh!.json()).toEqual({ transport: "bearer", refreshToken: "refresh-1" });
    expect(retry!.headers.get("Authorization")).toBe("Bearer access-2");
    expect(shell.keychain).toBe("refresh-2");
    expect(m.accessToken()).toBe("access-2");
  });

  test("a refresh answered 503 keeps both tokens", async () => {
    const m = await freshModules();
    await m.storeSession({ accessToken: "access-1" });
    script({ "/v1/accounts/me": [expired], "/v1/auth/refresh": [() => errorBody(503, "unavailable")] });
    await expect(m.fetchMe()).rejects.toMatchObject({ status: 503 });
    expect(m.accessToken()).toBe("access-1");
    expect(shell.keychain).toBe("refresh-1");
    expect(shell.commandNames()).not.toContain("token_clear");
  });

  const partial = [
    { name: "without refreshToken the keychain is unchanged", body: refreshed("access-2"), access: "access-2", keychain: "refresh-1" },
    { name: "without accessToken the old access token stays", body: refreshed(undefined, "refresh-2"), access: "access-1", keychain: "refresh-2" },
  ];
  test.each(partial)("a refresh response $name", async ({ body, access, keychain }) => {
    const m = await freshModules();
    await m.storeSession({ accessToken: "access-1" });
    script({ "/v1/accounts/me": [expired, me], "/v1/auth/refresh": [body] });
    await m.fetchMe();
    expect(m.accessToken()).toBe(access);
    expect(shell.keychain).toBe(keychain);
  });

  test("a token_set failure during the refresh passes on as an error with the shell's text", async () => {
    const m = await freshModules();
    shell.failures.set("token_set", "bad token");
    script({ "/v1/accounts/me": [expired], "/v1/auth/refresh": [refreshed("access-2", "refresh-2")] });
    await expect(m.fetchMe()).rejects.toThrow("bad token");
  });

  test("a network failure passes unchanged and refreshes nothing", async () => {
    const m = await freshModules();
    shell.http = () => Promise.reject(new Error("Connection refused"));
    await expect(m.fetchMe()).rejects.toThrow(new TypeError("Connection refused"));
    expect(paths()).toEqual(["/v1/accounts/me"]);
  });
});
