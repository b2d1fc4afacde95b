import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["test/**/*.test.ts"],
    pool: "forks",
    // The second MLS implementation takes seconds per group on a loaded machine.
    testTimeout: 30_000,
    poolOptions: {
      // gc() for the finalisation test.
      forks: { execArgv: ["--expose-gc"] },
    },
  },
});
