import { after, before } from "node:test";
import { startService, type RunningService, type ServiceOptions } from "../src/server.ts";

export interface Answer {
  status: number;
  headers: Headers;
  body: any;
}

/** A plain-HTTP test service on a free loopback port for the tests of one file. */
export function useService(options: Partial<ServiceOptions> = {}) {
  let service: RunningService;
  before(async () => {
    service = await startService({ host: "127.0.0.1", port: 0, testControls: true, ...options });
  });
  after(() => service.close());

  async function call(method: string, path: string, body?: unknown, token?: string): Promise<Answer> {
    const headers: Record<string, string> = {};
    if (body !== undefined) headers["Content-Type"] = "application/json";
    if (token) headers.Authorization = `Bearer ${token}`;
    const response = await fetch(service.url + path, {
      method,
      headers,
      ...(body !== undefined ? { body: typeof body === "string" ? body : JSON.stringify(body) } : {}),
    });
    const text = await response.text();
    let parsed: unknown = text;
    try {
      parsed = text === "" ? undefined : JSON.parse(text);
    } catch {
      // a raw body stays text
    }
    return { status: response.status, headers: response.headers, body: parsed };
  }

  async function signedIn(username = "alice") {
    const answer = await call("POST", "/test/accounts", { username });
    return answer.body as { user: { id: string; username: string }; session: { accessToken: string; refreshToken: string } };
  }

  return { call, signedIn, url: () => service.url };
}
