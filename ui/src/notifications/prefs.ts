// The notification preferences: page memory at once, the vault's `prefs` under its write lock
// (its other keys, such as `since`, kept as stored).
import type { Json } from "../vault";
import { vault as pageVault, type Vault } from "../vault";
import { isToneId, type ToneId } from "./tones";

export interface NotificationPrefs {
  autoPhotos: boolean;
  inApp: boolean;
  reactions: boolean;
  badgeMuted: boolean;
  sound: string;
}

export type NotificationPrefKey = keyof NotificationPrefs;
export type PrefsListener = (prefs: NotificationPrefs) => void;

export const DEFAULT_NOTIFICATION_PREFS: Readonly<NotificationPrefs> = {
  autoPhotos: true,
  inApp: true,
  reactions: true,
  badgeMuted: false,
  sound: "ping",
};

type PrefsVault = Pick<Vault, "read" | "update">;

/** Only the keys of these preferences, each of its own type. */
function overlay(stored: Record<string, Json>): NotificationPrefs {
  const prefs = { ...DEFAULT_NOTIFICATION_PREFS };
  for (const key of ["autoPhotos", "inApp", "reactions", "badgeMuted"] as const) {
    const value = stored[key];
    if (typeof value === "boolean") prefs[key] = value;
  }
  if (typeof stored.sound === "string") prefs.sound = stored.sound;
  return prefs;
}

export class NotificationPrefsStore {
  private prefs: NotificationPrefs = { ...DEFAULT_NOTIFICATION_PREFS };
  private readonly listeners = new Set<PrefsListener>();

  constructor(private readonly vault: PrefsVault = pageVault) {}

  current(): NotificationPrefs {
    return { ...this.prefs };
  }

  /** The stored tone, "ping" when it is not one of the tones. */
  currentSound(): ToneId {
    return isToneId(this.prefs.sound) ? this.prefs.sound : "ping";
  }

  /** The defaults overlaid with the vault's preferences; the defaults when the vault cannot be read. */
  async load(): Promise<void> {
    try {
      this.prefs = overlay((await this.vault.read()).prefs);
    } catch {
      this.prefs = { ...DEFAULT_NOTIFICATION_PREFS };
    }
    this.tell();
  }

  /** Shown at once; then stored. A failed save keeps the value in page memory only. */
  async set<K extends NotificationPrefKey>(key: K, value: NotificationPrefs[K]): Promise<void> {
    this.prefs = { ...this.prefs, [key]: value };
    this.tell();
    try {
      await this.vault.update((contents) => ({
        contents: { ...contents, prefs: { ...contents.prefs, [key]: value } },
        result: undefined,
      }));
    } catch {
      // not shown: the preference holds for this page
    }
  }

  onChange(listener: PrefsListener): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  private tell(): void {
    for (const listener of [...this.listeners]) listener(this.current());
  }
}

const pagePrefs = new NotificationPrefsStore();

export const loadNotificationPrefs = (): Promise<void> => pagePrefs.load();
export const setNotificationPref = <K extends NotificationPrefKey>(key: K, value: NotificationPrefs[K]): Promise<void> =>
  pagePrefs.set(key, value);
export const onNotificationPrefsChange = (listener: PrefsListener): (() => void) => pagePrefs.onChange(listener);
export const notificationPrefs = (): NotificationPrefs => pagePrefs.current();
export const currentSound = (): ToneId => pagePrefs.currentSound();
