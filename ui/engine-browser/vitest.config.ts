// The messaging engine in Chromium: several clients, each a browser of its own with its own
// storage and fake-shell keychain, on the test-only engine page against the local service over TLS.
// Run by ctest (cmake/service.cmake) with the built test-only pages, the development certificate
// and the API base in the environment.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    root: __dirname,
    environment: "node",
    include: ["*.test.ts"],
    testTimeout: 120_000,
    hookTimeout: 60_000,
    // Each file starts several browsers of its own.
    fileParallelism: false,
  },
});
