// The idle auto-lock: checked every 10 s and on each visibility change while the account is ready.
import type { Vault } from "../vault";

export const AUTO_LOCK_CHECK = 10_000;
const ACTIVITY_EVENTS = ["pointerdown", "keydown", "wheel", "touchstart"] as const;

export type LockableVault = Pick<Vault, "status" | "hasPasscode" | "autoLock" | "lock">;

/** Only a passcode vault that is unlocked locks: at once on hiding with `autoLock` 0, else after the idle time. */
export function shouldLock(lockable: LockableVault, hidden: boolean, idleMs: number): boolean {
  if (!lockable.hasPasscode || lockable.status !== "unlocked") return false;
  if (lockable.autoLock === 0) return hidden;
  return idleMs > lockable.autoLock * 1000;
}

/** Starts watching; returns the function that stops it. */
export function startAutoLock(lockable: LockableVault, now: () => number = Date.now): () => void {
  let lastActivity = now();
  const onActivity = () => {
    lastActivity = now();
  };
  const check = () => {
    if (shouldLock(lockable, document.visibilityState === "hidden", now() - lastActivity)) void lockable.lock().catch(() => undefined);
  };
  for (const event of ACTIVITY_EVENTS) window.addEventListener(event, onActivity, { passive: true });
  document.addEventListener("visibilitychange", check);
  const timer = setInterval(check, AUTO_LOCK_CHECK);
  return () => {
    clearInterval(timer);
    document.removeEventListener("visibilitychange", check);
    for (const event of ACTIVITY_EVENTS) window.removeEventListener(event, onActivity);
  };
}
