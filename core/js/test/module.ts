// The built module for the tests: VELMOR_CORE_WASM_FILE, set by the ctest registration.
import { readFileSync } from "node:fs";

import { createImports, pageEnvironment, type CoreEnvironment, type CoreExports } from "../src/index";

export function moduleFile(): string {
  const file = process.env.VELMOR_CORE_WASM_FILE;
  if (!file) throw new Error("VELMOR_CORE_WASM_FILE is not set");
  return file;
}

export function moduleBytes(): Uint8Array<ArrayBuffer> {
  return new Uint8Array(readFileSync(moduleFile()));
}

/**
 * The page environment with a hook the borrow tests use to re-enter the binding from inside a call
 * (the module calls out for random bytes): `reentry.duringRandom` runs once, in the next such call.
 */
export const reentry: { duringRandom: (() => void) | null } = { duringRandom: null };
export const reentryEnvironment: CoreEnvironment = {
  randomBytes(target) {
    const hook = reentry.duringRandom;
    reentry.duringRandom = null;
    hook?.();
    pageEnvironment.randomBytes(target);
  },
  nowMs: () => pageEnvironment.nowMs(),
};

/** An initialised instance of the module with `environment`, for the test to bind. */
export async function instantiateModule(
  module: WebAssembly.Module,
  environment: CoreEnvironment = reentryEnvironment,
): Promise<CoreExports> {
  let memory: WebAssembly.Memory | null = null;
  const instance = await WebAssembly.instantiate(module, createImports(environment, () => memory!));
  const exports = instance.exports as unknown as CoreExports;
  memory = exports.memory;
  exports._initialize();
  return exports;
}
