import { signOut } from "../session/account";
import { SIGNED_OUT_EVENT } from "../session/signed-out";

/** Signs out (clearing locally even when the service cannot be reached) and replaces the page with "/". */
export async function signOutAndLeave(): Promise<void> {
  try {
    await signOut();
  } catch {
    // cleared locally all the same
  }
  window.location.replace("/");
}

/** Every "tw-signed-out" while the page stands starts a sign-out. */
export function signOutOnSessionLoss(): () => void {
  const listener = () => void signOutAndLeave();
  window.addEventListener(SIGNED_OUT_EVENT, listener);
  return () => window.removeEventListener(SIGNED_OUT_EVENT, listener);
}
