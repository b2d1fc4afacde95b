// Ships the messaging core's WebAssembly module as "/wasm/tw_core-<16 hex>.wasm" when the build is
// given one, after checking the file against the digest it was given with.
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import type { Plugin } from "vite";

export interface CoreModule {
  /** URL path of the module inside the built pages. */
  path: string;
  /** Lower-case hex SHA-256 of the module. */
  sha256: string;
  bytes: Uint8Array;
}

export function readCoreModule(file: string | undefined, expectedSha256: string | undefined): CoreModule | null {
  if (!file) return null;
  const bytes = readFileSync(file);
  const sha256 = createHash("sha256").update(bytes).digest("hex");
  if (expectedSha256 && expectedSha256.toLowerCase() !== sha256) {
    throw new Error(`core module ${file}: SHA-256 ${sha256} differs from the expected ${expectedSha256}`);
  }
  return { path: `/wasm/tw_core-${sha256.slice(0, 16)}.wasm`, sha256, bytes };
}

/** The module named by the core build's manifest, {"file": <path>, "sha256": <hex>}. */
export function readCoreManifest(manifestFile: string): CoreModule {
  const manifest = JSON.parse(readFileSync(manifestFile, "utf8")) as { file?: unknown; sha256?: unknown };
  if (typeof manifest.file !== "string" || typeof manifest.sha256 !== "string" || !/^[0-9a-f]{64}$/i.test(manifest.sha256)) {
    throw new Error(`core manifest ${manifestFile}: needs "file" and a 64-digit hex "sha256"`);
  }
  const module = readCoreModule(manifest.file, manifest.sha256);
  if (!module) throw new Error(`core manifest ${manifestFile}: names no file`);
  return module;
}

export function coreModule(module: CoreModule | null): Plugin {
  return {
    name: "velmor-core-module",
    apply: "build",
    generateBundle() {
      if (!module) return;
      this.emitFile({ type: "asset", fileName: module.path.slice(1), source: module.bytes });
    },
  };
}
