// Builds the kit's gallery page (gallery/index.html), used only by the screenshot step.
import { resolve } from "node:path";
import { defineConfig, mergeConfig } from "vite";
import base from "./vite.config";

export default mergeConfig(
  { ...base, build: { ...base.build, rollupOptions: {} } },
  defineConfig({
    publicDir: false,
    build: {
      outDir: process.env.VELMOR_UI_GALLERY_OUT_DIR ?? resolve(__dirname, "../build/ui-gallery"),
      rollupOptions: { input: { gallery: resolve(__dirname, "gallery/index.html") } },
    },
  }),
);
