// The module's imports and exports as the binding sees them.

/** What the module needs of its host: random bytes and the clock. */
export interface CoreEnvironment {
  /** Fills `target` with cryptographically random bytes. */
  randomBytes(target: Uint8Array): void;
  /** Milliseconds since 1970, as Date.now(). */
  nowMs(): number;
}

/** The module's only imports, as "module.name". */
export const CORE_IMPORTS: readonly string[] = ["env.random_bytes", "env.now_ms"];

// crypto.getRandomValues fills at most this many bytes per call.
const RANDOM_CHUNK = 65536;

export const pageEnvironment: CoreEnvironment = {
  randomBytes(target) {
    for (let offset = 0; offset < target.length; offset += RANDOM_CHUNK) {
      globalThis.crypto.getRandomValues(target.subarray(offset, offset + RANDOM_CHUNK));
    }
  },
  nowMs: () => Date.now(),
};

export interface CoreExports {
  memory: WebAssembly.Memory;
  _initialize(): void;
  tw_alloc(size: number): number;
  tw_free(address: number): void;
  device_create(identity: number, length: number): number;
  device_restore(state: number, length: number): number;
  device_exportState(device: number): number;
  device_signatureKey(device: number): number;
  device_credential(device: number): number;
  device_keyPackages(device: number, count: number): number;
  device_lastResortKeyPackage(device: number): number;
  device_free(device: number): number;
}

/** The import object for instantiating the module; `memory` is read when the module calls out. */
export function createImports(
  environment: CoreEnvironment,
  memory: () => WebAssembly.Memory,
): WebAssembly.Imports {
  return {
    env: {
      random_bytes: (address: number, length: number) => {
        environment.randomBytes(new Uint8Array(memory().buffer, address, length));
      },
      now_ms: () => environment.nowMs(),
    },
  };
}
