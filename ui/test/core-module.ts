// The built core module for the unit tests: VELMOR_CORE_WASM_FILE, which ctest sets (and with which
// the test build names the module in BUILD_CORE_MODULE).
import { readFileSync } from "node:fs";
import { vi } from "vitest";
import { BUILD_CORE_MODULE } from "../src/build-info";

export function coreModuleBytes(): Uint8Array<ArrayBuffer> {
  const file = process.env.VELMOR_CORE_WASM_FILE;
  if (!file) throw new Error("VELMOR_CORE_WASM_FILE is not set (ctest sets it to the built core module)");
  return new Uint8Array(readFileSync(file));
}

/** Serves the built module at the page's module path through a stubbed fetch; other requests go on. */
export function serveCoreModule(): void {
  const bytes = coreModuleBytes();
  const path = BUILD_CORE_MODULE?.path;
  const fetch = globalThis.fetch;
  vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) =>
    input === path ? new Response(bytes.slice()) : fetch(input, init),
  );
}
