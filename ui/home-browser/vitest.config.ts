// The chats page in Chromium against the local service over TLS, with a second user on the engine page.
// Run by ctest (cmake/service.cmake) with the built pages, the test pages, the development certificate and
// the API base in the environment.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    root: __dirname,
    environment: "node",
    include: ["*.test.ts"],
    // Journeys run beside the other browser suites under `make test`: a slow machine is no fault of the page.
    testTimeout: 180_000,
    hookTimeout: 120_000,
    fileParallelism: false,
    // The fake shell's WebSocket bridge uses Node's WebSocket client.
    poolOptions: { forks: { execArgv: ["--experimental-websocket"] } },
  },
});
