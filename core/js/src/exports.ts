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
  device_createGroup(device: number, groupId: number, length: number): number;
  device_forgetGroup(device: number, groupId: number, length: number): number;
  device_addMembers(device: number, groupId: number, length: number, packages: number, packagesLength: number): number;
  device_removeMembers(device: number, groupId: number, length: number, keys: number, keysLength: number): number;
  device_mergePendingCommit(device: number, groupId: number, length: number): number;
  device_discardPendingCommit(device: number, groupId: number, length: number): number;
  device_join(device: number, welcome: number, length: number): number;
  device_groupInfo(device: number, groupId: number, length: number): number;
  device_joinExternal(device: number, groupInfo: number, length: number): number;
  device_encrypt(device: number, groupId: number, length: number, plaintext: number, plaintextLength: number): number;
  device_process(device: number, message: number, length: number): number;
  device_epoch(device: number, groupId: number, length: number): number;
  device_memberKeys(device: number, groupId: number, length: number): number;
  device_members(device: number, groupId: number, length: number): number;
  device_memberSignatureKeys(device: number, groupId: number, length: number): number;
  device_keyPackageOwner(device: number, keyPackage: number, length: number): number;
  device_exportSecret(
    device: number,
    groupId: number,
    length: number,
    label: number,
    labelLength: number,
    secretLength: number,
  ): number;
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
