// The web client's session against the local service, in Chromium. Run by ctest (cmake/service.cmake)
// with the built pages, the development certificate and the API base in the environment.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    root: __dirname,
    environment: "node",
    include: ["*.test.ts"],
    // Journeys run beside the other browser suites under `make test`: a slow machine is no fault of the page.
    testTimeout: 120_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
