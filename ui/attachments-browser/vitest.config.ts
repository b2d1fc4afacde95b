// Files, photos and GIFs in Chromium: two users, each a browser of its own with the real vault, core and
// engine, on the test-only attachments page against the local service over TLS. Run by ctest
// (cmake/service.cmake) with the built test-only pages, the development certificate and the API base
// in the environment.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    root: __dirname,
    environment: "node",
    include: ["*.test.ts"],
    testTimeout: 240_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    // Files are prepared, sealed and carried through the fake shell's bridge before anything shows.
    expect: { poll: { timeout: 15_000 } },
    // The fake shell's WebSocket bridge uses Node's WebSocket client.
    poolOptions: { forks: { execArgv: ["--experimental-websocket"] } },
  },
});
