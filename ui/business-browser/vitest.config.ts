// The business card and quick replies in Chromium: clients of the test-only business page, each a
// browser of its own, against the local service over TLS with the real engine, vault and core. Run by
// ctest (cmake/service.cmake) with the built test-only pages, the certificate and the API base in the
// environment.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    root: __dirname,
    environment: "node",
    include: ["*.test.ts"],
    testTimeout: 240_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
