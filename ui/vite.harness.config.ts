// Builds the test-only pages: every harness/<name>/index.html, served by the browser tests and the
// benchmarks at /harness/<name>/. They are never embedded in the program.
import { existsSync, readdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { defineConfig, mergeConfig } from "vite";
import base from "./vite.config";

const harness = resolve(__dirname, "harness");
const pages = Object.fromEntries(
  readdirSync(harness, { withFileTypes: true })
    .filter((entry) => entry.isDirectory() && existsSync(join(harness, entry.name, "index.html")))
    .map((entry) => [entry.name, join(harness, entry.name, "index.html")]),
);

export default mergeConfig(
  { ...base, build: { ...base.build, rollupOptions: {} } },
  defineConfig({
    publicDir: false,
    build: {
      outDir: process.env.VELMOR_UI_HARNESS_OUT_DIR ?? resolve(__dirname, "../build/ui-harness"),
      rollupOptions: { input: pages },
    },
  }),
);
