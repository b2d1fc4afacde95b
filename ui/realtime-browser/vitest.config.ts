// The realtime client in Chromium against the local service over TLS. Run by ctest
// (cmake/service.cmake) with the test-only pages, the development certificate and the API base in
// the environment.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    root: __dirname,
    environment: "node",
    include: ["*.test.ts"],
    testTimeout: 90_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    // The fake shell's WebSocket bridge uses Node's WebSocket client.
    poolOptions: { forks: { execArgv: ["--experimental-websocket"] } },
  },
});
