// The local service for the browser tests: over TLS with the development certificate, on a free
// port of its own (so these tests run in parallel and beside `make run`), with its test controls.
// The pages keep naming their built-in API base; the fake shell's bridges carry it to this port.
// It runs in the test process, or in a process of its own, where its work shares no thread with
// the browser driver and the fake shell (as the real program meets a service).
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { startService, type RunningService } from "../../service/src/server";
import type { FakeShellOptions } from "../browser/fake-shell";

export interface TestService {
  /** The service's own origin, "https://localhost:<port>". */
  apiBase: string;
  /** The API base built into the pages. */
  pageApiBase: string;
  running: RunningService;
  /** The fake shell's options that admit the pages' API base and carry it to this service. */
  shellOptions(): FakeShellOptions;
  control(method: string, path: string, body?: unknown): Promise<unknown>;
  /** A request as a signed-in device, made by the test; throws on a failure status. */
  asUser(accessToken: string, method: string, path: string, body?: unknown): Promise<unknown>;
  requests(): Promise<{ method: string; path: string; authorized: boolean; persona: string | null }[]>;
}

export interface TestServiceOptions {
  /** In a process of its own rather than in this one. */
  ownProcess?: boolean;
}

function required(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (ctest sets it; see cmake/service.cmake)`);
  return value;
}

/** The service in a child process under tsx, on a free port; closing it ends the process. */
async function startServiceProcess(certFile: string, keyFile: string): Promise<RunningService> {
  const tsx = fileURLToPath(new URL("../../service/node_modules/.bin/tsx", import.meta.url));
  const main = fileURLToPath(new URL("../../service/src/main.ts", import.meta.url));
  const child = spawn(tsx, [main, "--host", "127.0.0.1", "--port", "0", "--cert", certFile, "--key", keyFile, "--test-controls"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const stop = () => child.kill("SIGTERM");
  process.once("exit", stop);
  const exited = new Promise<void>((resolve) => child.once("exit", () => resolve()));
  const url = await new Promise<string>((resolve, reject) => {
    let printed = "";
    const read = (chunk: Buffer) => {
      printed += chunk.toString();
      const listening = /listening on (\S+)/.exec(printed);
      if (!listening) return;
      // What it prints later is not kept.
      child.stdout.off("data", read).resume();
      resolve(listening[1]!);
    };
    child.stdout.on("data", read);
    child.once("error", reject);
    void exited.then(() => reject(new Error(`the local service ended before it listened:\n${printed}`)));
  });
  return {
    url,
    close: () => {
      process.off("exit", stop);
      stop();
      return exited;
    },
  };
}

export async function startTestService({ ownProcess = false }: TestServiceOptions = {}): Promise<TestService> {
  const pageApiBase = required("VELMOR_API_BASE");
  const [certFile, keyFile] = [required("VELMOR_DEV_SERVER_CERT"), required("VELMOR_DEV_SERVER_KEY")];
  const running = ownProcess
    ? await startServiceProcess(certFile, keyFile)
    : await startService({
        host: "127.0.0.1",
        port: 0,
        tls: { cert: readFileSync(certFile, "utf8"), key: readFileSync(keyFile, "utf8") },
        testControls: true,
      });
  // The development certificate names localhost.
  const apiBase = `https://localhost:${new URL(running.url).port}`;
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
  async function asUser(accessToken: string, method: string, path: string, body?: unknown): Promise<unknown> {
    const response = await fetch(apiBase + path, {
      method,
      headers: { Authorization: `Bearer ${accessToken}`, ...(body !== undefined ? { "Content-Type": "application/json" } : {}) },
      ...(body !== undefined ? { body: JSON.stringify(body) } : {}),
    });
    if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`);
    const text = await response.text();
    return text ? JSON.parse(text) : undefined;
  }
  return {
    apiBase,
    pageApiBase,
    running,
    shellOptions: () => ({ apiBase: pageApiBase, serviceOrigin: apiBase }),
    control,
    asUser,
    requests: () => control("GET", "/test/requests") as ReturnType<TestService["requests"]>,
  };
}
