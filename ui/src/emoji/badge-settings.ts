// The user's own badge settings as the account information holds them, read when a view appears
// and again after every change notice; undefined until they have arrived.
import { useEffect, useState } from "react";
import { loadAccountInfo, onAccountInfoChange, type BadgeSettings } from "../session/account-limits";

export function useBadgeSettings(): BadgeSettings | undefined {
  const [settings, setSettings] = useState<BadgeSettings>();
  useEffect(() => {
    let live = true;
    const read = () => {
      loadAccountInfo().then(
        (info) => {
          if (live) setSettings(info.mine ?? {});
        },
        () => {},
      );
    };
    read();
    const stop = onAccountInfoChange(read);
    return () => {
      live = false;
      stop();
    };
  }, []);
  return settings;
}

/** The settings without the given keys (a key left out is sent without it). */
export function withoutKeys(settings: BadgeSettings, ...keys: (keyof BadgeSettings)[]): BadgeSettings {
  const next = { ...settings };
  for (const key of keys) delete next[key];
  return next;
}
