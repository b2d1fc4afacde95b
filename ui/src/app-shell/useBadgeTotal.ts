// The badge total, recomputed on every change of the shell's state or of the notification preferences.
import { useEffect, useState } from "react";
import type { ShellController } from "./shell-controller";
import type { ShellData } from "./shell-store";
import { badgeTotal } from "./unread";

export function useBadgeTotal(controller: ShellController, data: ShellData): number {
  const { engine } = controller;
  const [prefs, setPrefs] = useState(() => engine.notificationPrefs());
  useEffect(() => engine.onNotificationPrefsChange(setPrefs), [engine]);
  const openChat = data.view === "chat" ? data.selection : null;
  const total = badgeTotal({ ...data, isOwn: controller.isOwn, openChat }, data.official, prefs.badgeMuted);
  useEffect(() => engine.showBadge(total), [engine, total, prefs]);
  return total;
}
