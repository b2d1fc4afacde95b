import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["test/**/*.test.ts"],
    pool: "forks",
    poolOptions: {
      // gc() for the finalisation test.
      forks: { execArgv: ["--expose-gc"] },
    },
  },
});
