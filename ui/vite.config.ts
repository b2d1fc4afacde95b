import { resolve } from "node:path";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";
import { coreModule, readCoreManifest, readCoreModule } from "./build-tools/core-module";
import { emojiData } from "./build-tools/emoji-data-plugin";
import { fontPreload } from "./build-tools/font-preload";
import { rootLayout } from "./build-tools/root-layout";

// Build settings come from the environment (cmake/ui.cmake sets them); the defaults serve a plain
// `npm run build` against the local service.
const env = process.env;
const apiBase = env.VELMOR_API_BASE ?? "https://localhost:8443";
const webHost = env.VELMOR_WEB_HOST ?? "localhost:8443";
const outDir = env.VELMOR_UI_OUT_DIR ?? resolve(__dirname, "../build/ui-dist");
// The core module: from the core build's manifest, or a file with its expected digest; else none.
const core = env.VELMOR_CORE_WASM_MANIFEST
  ? readCoreManifest(env.VELMOR_CORE_WASM_MANIFEST)
  : readCoreModule(env.VELMOR_CORE_WASM_FILE, env.VELMOR_CORE_WASM_SHA256);

export const PAGES = {
  start: "index.html",
  chats: "chats/index.html",
  qr: "qr/index.html",
  notFound: "404.html",
  notFoundDir: "404/index.html",
  notFoundFramework: "_not-found/index.html",
} as const;

export default defineConfig({
  root: __dirname,
  base: "/",
  publicDir: "public",
  plugins: [react(), rootLayout(), fontPreload(), coreModule(core), emojiData(env.VELMOR_EMOJI_DATA_MODULE)],
  // The messaging core's page binding, imported from its own package rather than copied.
  resolve: { alias: { "@velmor/core-binding": resolve(__dirname, "../core/js/src/index.ts") } },
  define: {
    __VELMOR_API_BASE__: JSON.stringify(apiBase),
    __VELMOR_WEB_HOST__: JSON.stringify(webHost),
    __VELMOR_CORE_WASM__: JSON.stringify(core ? { path: core.path, sha256: core.sha256 } : null),
  },
  build: {
    outDir,
    emptyOutDir: true,
    target: "es2022",
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: Object.fromEntries(Object.entries(PAGES).map(([name, page]) => [name, resolve(__dirname, page)])),
    },
  },
});
