import { defineConfig, mergeConfig } from "vitest/config";
import viteConfig from "./vite.config";

export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      environment: "jsdom",
      include: ["src/**/*.test.{ts,tsx}", "build-tools/**/*.test.ts", "test/**/*.test.ts"],
      setupFiles: ["test/setup.ts"],
      restoreMocks: true,
      // `make test` runs this beside the other layers' tests: a test that loads its modules afresh
      // may wait long for the CPU, which is no fault of the code under test.
      testTimeout: 30_000,
      hookTimeout: 60_000,
    },
  }),
);
