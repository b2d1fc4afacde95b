// Browser tests: the built pages under the real page security policy in Debian's Chromium.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    environment: "node",
    include: ["browser/**/*.test.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    // The fake shell's WebSocket bridge uses Node's WebSocket client.
    poolOptions: { forks: { execArgv: ["--experimental-websocket"] } },
  },
});
