// The one write lock of the vault. Web Locks do not re-enter: code running under it changes the
// contents it was handed and never asks for the lock again.

export const VAULT_WRITE_LOCK = "tw-vault-write";

/** Runs `task` holding the exclusive Web Lock "tw-vault-write" (directly where there are no Web Locks). */
export function withVaultLock<T>(task: () => Promise<T> | T): Promise<T> {
  if (typeof navigator === "undefined" || !navigator.locks) return Promise.resolve().then(task);
  return navigator.locks.request(VAULT_WRITE_LOCK, async () => task()) as Promise<T>;
}

/** Whether some use of the vault, in this page or another, waits for the write lock now. */
export async function vaultLockWanted(): Promise<boolean> {
  if (typeof navigator === "undefined" || !navigator.locks) return false;
  try {
    const { pending = [] } = await navigator.locks.query();
    return pending.some((request) => request.name === VAULT_WRITE_LOCK);
  } catch {
    return false;
  }
}

/** Runs `task` holding the write lock only when it is free now, without waiting; answers whether it ran. */
export async function withVaultLockIfFree(task: () => Promise<void> | void): Promise<boolean> {
  if (typeof navigator === "undefined" || !navigator.locks) {
    await task();
    return true;
  }
  return navigator.locks.request(VAULT_WRITE_LOCK, { ifAvailable: true }, async (lock) => {
    if (!lock) return false;
    await task();
    return true;
  });
}
