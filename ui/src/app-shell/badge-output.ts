// Hands the badge total to the title, the web badging calls where the webview has them, and the launcher.
import { brand } from "../api/origins";
import { setBadge } from "../bridge/shell-bridge";
import { badgeTitle } from "./unread";

interface Badging {
  setAppBadge?: (count?: number) => Promise<void>;
  clearAppBadge?: () => Promise<void>;
}

/** Set once the page is leaving for a sign-out: the badge stays at 0 whatever the shell still counts. */
let leaving = false;

export function showBadgeTotal(total: number): void {
  if (leaving) return;
  document.title = badgeTitle(total, brand.name);
  const badging = navigator as Navigator & Badging;
  try {
    const call = total > 0 ? badging.setAppBadge?.(total) : badging.clearAppBadge?.();
    call?.catch(() => undefined);
  } catch {
    // a webview without badging
  }
  setBadge(total);
}

/** Shows 0 for good: the page is leaving. */
export function clearBadgeForGood(): void {
  showBadgeTotal(0);
  leaving = true;
}
