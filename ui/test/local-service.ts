// The local service in this process, over plain HTTP on a free port, for unit tests whose API calls
// the session tests' fake shell carries to it. The service is its own package, type-checked with its
// own settings, so it is loaded at run time only.
import { afterAll, beforeAll, beforeEach } from "vitest";
import { storeSession } from "../src/bridge/shell-bridge";
import { installFakeShell, type FakeShell } from "../src/session/testing/fake-shell";

interface RunningService {
  url: string;
  close(): Promise<void>;
}

interface ServiceModule {
  startService(options: { host: string; port: number; testControls: boolean }): Promise<RunningService>;
}


// Through Vite's glob import, which the type checker does not follow into the service.
const SERVER = "../../service/src/server.ts";
const serverModule = import.meta.glob<ServiceModule>("../../service/src/server.ts")[SERVER]!;

export interface LocalService {
  url: string;
  close(): Promise<void>;
  /** A test control or API call made directly; throws on a failure status. */
  call<T = unknown>(method: string, path: string, body?: unknown, token?: string): Promise<T>;
  /** A new account with a session: its user id and tokens. */
  account(username: string): Promise<{ userId: string; accessToken: string; refreshToken: string }>;
  /** A new account signed in on the page: its refresh token in the shell's keychain, its access token in memory. */
  signIn(username: string, shell: FakeShell): Promise<{ userId: string; accessToken: string; refreshToken: string }>;
  /** Sends the fake shell's HTTP bridge requests (to any origin) to this service. */
  route(shell: FakeShell): void;
  /** Every routed request, its JSON body parsed. */
  sent: { method: string; path: string; body?: unknown }[];
}

export async function startLocalService(): Promise<LocalService> {
  const { startService } = await serverModule();
  const running = await startService({ host: "127.0.0.1", port: 0, testControls: true });
  const call = async <T>(method: string, path: string, body?: unknown, token?: string): Promise<T> => {
    const headers: Record<string, string> = {};
    if (body !== undefined) headers["Content-Type"] = "application/json";
    if (token) headers.Authorization = `Bearer ${token}`;
    const response = await fetch(running.url + path, { method, headers, ...(body !== undefined && { body: JSON.stringify(body) }) });
    const text = await response.text();
    if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${text}`);
    return (text ? JSON.parse(text) : undefined) as T;
  };
  const sent: LocalService["sent"] = [];
  const account = async (username: string) => {
    const { user, session } = await call<{ user: { id: string }; session: { accessToken: string; refreshToken: string } }>(
      "POST",
      "/test/accounts",
      { username },
    );
    return { userId: user.id, ...session };
  };
  return {
    url: running.url,
    sent,
    close: () => running.close(),
    call,
    account,
    async signIn(username, shell) {
      const user = await account(username);
      shell.keychain = user.refreshToken;
      await storeSession({ accessToken: user.accessToken });
      return user;
    },
    route(shell) {
      shell.http = async (request) => {
        const url = new URL(request.url);
        const body = request.method === "GET" || request.method === "HEAD" ? undefined : await request.arrayBuffer();
        const text = body && body.byteLength > 0 ? new TextDecoder().decode(body) : undefined;
        sent.push({ method: request.method, path: url.pathname, ...(text !== undefined && { body: JSON.parse(text) }) });
        return fetch(running.url + url.pathname + url.search, { method: request.method, headers: request.headers, body });
      };
    },
  };
}

/**
 * The service and the page's fake shell for the tests of one file: started before them, closed
 * after them, and before each test reset with the shell's requests routed to it.
 */
export function useLocalService(): { readonly service: LocalService; readonly shell: FakeShell } {
  const held = {} as { service: LocalService; shell: FakeShell };
  beforeAll(async () => {
    held.service = await startLocalService();
    held.shell = await installFakeShell();
  });
  afterAll(() => held.service?.close());
  beforeEach(async () => {
    await held.service.call("POST", "/test/reset");
    held.service.route(held.shell);
  });
  return held;
}
