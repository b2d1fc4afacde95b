// The vitest settings of a Chromium suite in ui/<folder>/: its test files, run one at a time since each
// starts browsers of its own, in Node.
import { defineConfig } from "vitest/config";

export interface BrowserSuite {
  /** The suite's folder. */
  root: string;
  testTimeout: number;
  hookTimeout?: number;
  /** How long `expect.poll` waits, where vitest's default is too short. */
  pollTimeout?: number;
  /** Node's WebSocket client, which the fake shell's WebSocket bridge uses. */
  webSocket?: boolean;
}

export function browserSuiteConfig({ root, testTimeout, hookTimeout = 60_000, pollTimeout, webSocket = false }: BrowserSuite) {
  return defineConfig({
    test: {
      root,
      environment: "node",
      include: ["*.test.ts"],
      testTimeout,
      hookTimeout,
      fileParallelism: false,
      ...(pollTimeout !== undefined && { expect: { poll: { timeout: pollTimeout } } }),
      ...(webSocket && { poolOptions: { forks: { execArgv: ["--experimental-websocket"] } } }),
    },
  });
}
