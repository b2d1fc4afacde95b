// The preference "Download photos automatically", kept current.
import { useEffect, useState } from "react";
import { notificationPrefs, onNotificationPrefsChange } from "../notifications";

export function useAutoPhotos(): boolean {
  const [on, setOn] = useState(() => notificationPrefs().autoPhotos);
  useEffect(() => onNotificationPrefsChange((prefs) => setOn(prefs.autoPhotos)), []);
  return on;
}
