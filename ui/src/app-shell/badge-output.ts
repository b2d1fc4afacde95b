// Hands the badge total to the title, the web badging calls where the webview has them, and the launcher.
import { brand } from "../api/origins";
import { setBadge } from "../bridge/shell-bridge";
import { badgeTitle } from "./unread";

interface Badging {
  setAppBadge?: (count?: number) => Promise<void>;
  clearAppBadge?: () => Promise<void>;
}

export function showBadgeTotal(total: number): void {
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
