// The built module for the tests: VELMOR_CORE_WASM_FILE, set by the ctest registration.
import { readFileSync } from "node:fs";

export function moduleFile(): string {
  const file = process.env.VELMOR_CORE_WASM_FILE;
  if (!file) throw new Error("VELMOR_CORE_WASM_FILE is not set");
  return file;
}

export function moduleBytes(): Uint8Array<ArrayBuffer> {
  return new Uint8Array(readFileSync(moduleFile()));
}
