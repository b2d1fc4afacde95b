// Custom emoji packs, the emoji status and the badge settings in Chromium: two clients of the
// test-only emoji-packs page against the local service over TLS. Run by ctest (cmake/service.cmake)
// with the built test-only pages, the development certificate and the API base in the environment.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    root: __dirname,
    environment: "node",
    include: ["*.test.ts"],
    testTimeout: 180_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
