import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { FakeShell, json, installFakeShell } from "./testing/fake-shell";

let shell: FakeShell;

async function freshRefresh() {
  return import("./refresh");
}

let issued = 0;
beforeEach(async () => {
  vi.resetModules();
  shell = await installFakeShell();
  shell.keychain = "refresh-0";
  issued = 0;
  shell.http = async (request) => {
    const { refreshToken } = (await request.json()) as { refreshToken: string };
    issued += 1;
    return json(200, { accessToken: `access-${issued}`, refreshToken: `refresh-${issued}`, sent: refreshToken });
  };
});

afterEach(() => vi.useRealTimers());

const sentTokens = () =>
  Promise.all(shell.requests.map(async (r) => ((await r.json()) as { refreshToken: string }).refreshToken));

test("concurrent refreshes run one after the other, the second with the token the first stored", async () => {
  const { refreshSession } = await freshRefresh();
  await Promise.all([refreshSession(), refreshSession()]);
  expect(await sentTokens()).toEqual(["refresh-0", "refresh-1"]);
  expect(shell.keychain).toBe("refresh-2");
});

test("a refresh lock held elsewhere for more than 5 seconds does not stop the refresh", async () => {
  vi.useFakeTimers();
  const { refreshSession, REFRESH_LOCK } = await freshRefresh();
  let release!: () => void;
  const held = new Promise<void>((resolve) => (release = resolve));
  void navigator.locks.request(REFRESH_LOCK, () => held);

  let done = false;
  const refresh = refreshSession().then(() => (done = true));
  await vi.advanceTimersByTimeAsync(4900);
  expect(done).toBe(false);
  expect(shell.requests).toHaveLength(0);
  await vi.advanceTimersByTimeAsync(200);
  await refresh;
  expect(await sentTokens()).toEqual(["refresh-0"]);
  release();
});

test("a failure inside the locked refresh is not retried without the lock", async () => {
  const { refreshSession } = await freshRefresh();
  const aborted = new DOMException("The operation was aborted.", "AbortError");
  shell.failures.set("token_get", aborted);
  await expect(refreshSession()).rejects.toBe(aborted);
  expect(shell.commandNames()).toEqual(["token_get"]);
});

test("without Web Locks the refresh runs directly", async () => {
  const locks = Object.getOwnPropertyDescriptor(navigator, "locks")!;
  Object.defineProperty(navigator, "locks", { value: undefined, configurable: true });
  try {
    const { refreshSession } = await freshRefresh();
    await refreshSession();
    expect(shell.keychain).toBe("refresh-1");
  } finally {
    Object.defineProperty(navigator, "locks", locks);
  }
});
