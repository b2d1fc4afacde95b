export {
  emptyContents,
  emptyPersonaContents,
  type Json,
  type PendingArchiveEntry,
  type PersonaContents,
  type ProfileKeys,
  type ReadMarks,
  type SafetyRecord,
  type VaultContents,
} from "./contents";
export { CACHED_MESSAGES_PER_CHAT, DeviceCache, deviceCache, deviceCacheKey } from "./device-cache";
export { DAMAGED_CONTENTS, NO_PASSCODE_SET, TooSoon, VAULT_LOCKED, Wiped, WrongPasscode } from "./errors";
export { VAULT_KDF, type KdfParams, type PasscodeDerivation } from "./kdf";
export { VAULT_WRITE_LOCK, vaultLockWanted, withVaultLock, withVaultLockIfFree } from "./lock";
export type { VaultMeta } from "./meta";
export { AUTO_LOCK_OPTIONS, backoffSeconds, passcodeAcceptable, WIPE_AFTER } from "./passcode";
export { PersonaVault } from "./persona-vault";
export { VaultStorage, vaultStorage } from "./storage";
export {
  Vault,
  vault,
  VAULT_CHANNEL,
  type UnlockedVault,
  type VaultDependencies,
  type VaultListener,
  type VaultOptions,
  type VaultStatus,
  type VaultTransform,
} from "./vault";
