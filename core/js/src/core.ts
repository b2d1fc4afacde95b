// Loading the module once per page and binding it for the Device class.
import { createImports, pageEnvironment, type CoreEnvironment, type CoreExports } from "./exports";

let bound: CoreExports | null = null;

export const NOT_LOADED = "the messaging core module is not loaded";

/** Instantiates the module (bytes or a compiled module) and binds it. */
export async function initCore(
  source: BufferSource | WebAssembly.Module,
  environment: CoreEnvironment = pageEnvironment,
): Promise<void> {
  let memory: WebAssembly.Memory | null = null;
  const imports = createImports(environment, () => {
    if (!memory) throw new Error(NOT_LOADED);
    return memory;
  });
  const instance =
    source instanceof WebAssembly.Module
      ? await WebAssembly.instantiate(source, imports)
      : (await WebAssembly.instantiate(source, imports)).instance;
  const exports = instance.exports as unknown as CoreExports;
  memory = exports.memory;
  exports._initialize();
  bindCore(exports);
}

/** Binds an instance the host made itself (with createImports) and has initialised. */
export function bindCore(exports: CoreExports): void {
  bound = exports;
}

export function boundCore(): CoreExports {
  if (!bound) throw new Error(NOT_LOADED);
  return bound;
}
