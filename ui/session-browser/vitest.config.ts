// The web client's session against the local service, in Chromium. Run by ctest (cmake/service.cmake)
// with the built pages, the development certificate and the API base in the environment.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    root: __dirname,
    environment: "node",
    include: ["*.test.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
