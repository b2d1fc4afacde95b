import { brand } from "../api/origins";
import { signOut } from "../session/account";
import { SIGNED_OUT_EVENT } from "../session/signed-out";
import { clearBadgeForGood } from "./badge-output";

let running: Promise<void> | null = null;

/**
 * Signs out (clearing locally even when the service cannot be reached), clears the badge and the title, and
 * replaces the page with "/". Single flight: a call or "tw-signed-out" during one (its own logout raises one
 * once the tokens are gone) joins it.
 */
export function signOutAndLeave(): Promise<void> {
  running ??= (async () => {
    // First, so the launcher hears of it before the page leaves; the shell's later counts are not shown.
    clearBadgeForGood();
    try {
      await signOut();
    } catch {
      // cleared locally all the same
    }
    document.title = brand.name;
    window.location.replace("/");
  })();
  return running;
}

/** Every "tw-signed-out" while the page stands starts (or joins) a sign-out. */
export function signOutOnSessionLoss(): () => void {
  const listener = () => void signOutAndLeave();
  window.addEventListener(SIGNED_OUT_EVENT, listener);
  return () => window.removeEventListener(SIGNED_OUT_EVENT, listener);
}
