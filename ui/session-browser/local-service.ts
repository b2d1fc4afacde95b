// The local service for the browser tests: over TLS with the development certificate, on the API
// host's port (the built pages name that origin), with its test controls.
import { readFileSync } from "node:fs";
import { startService, type RunningService } from "../../service/src/server";

export interface TestService {
  apiBase: string;
  running: RunningService;
  control(method: string, path: string, body?: unknown): Promise<unknown>;
  requests(): Promise<{ method: string; path: string; authorized: boolean }[]>;
}

function required(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (ctest sets it; see cmake/service.cmake)`);
  return value;
}

export async function startTestService(): Promise<TestService> {
  const apiBase = required("VELMOR_API_BASE");
  const url = new URL(apiBase);
  const options = {
    host: "127.0.0.1",
    port: Number(url.port || 443),
    tls: { cert: readFileSync(required("VELMOR_DEV_SERVER_CERT"), "utf8"), key: readFileSync(required("VELMOR_DEV_SERVER_KEY"), "utf8") },
    testControls: true,
  };
  // Another local run may hold the API host's port for a while.
  let running: RunningService | undefined;
  for (let attempt = 1; !running; attempt++) {
    try {
      running = await startService(options);
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code !== "EADDRINUSE" || attempt === 45) throw error;
      await new Promise((resolve) => setTimeout(resolve, 1000));
    }
  }
  // Node's fetch trusts the development CA through NODE_EXTRA_CA_CERTS, as the shell's bridge does.
  async function control(method: string, path: string, body?: unknown): Promise<unknown> {
    const response = await fetch(apiBase + path, {
      method,
      ...(body !== undefined ? { headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) } : {}),
    });
    if (!response.ok) throw new Error(`${method} ${path}: ${response.status}`);
    const text = await response.text();
    return text ? JSON.parse(text) : undefined;
  }
  return {
    apiBase,
    running,
    control,
    requests: () => control("GET", "/test/requests") as Promise<{ method: string; path: string; authorized: boolean }[]>,
  };
}
