// The sections of the settings screen, in the order the navigation lists them.
import type { IconName } from "../kit";
import { textTable } from "../i18n";

export type SectionId =
  | "profile"
  | "account"
  | "devices"
  | "privacy"
  | "people"
  | "lock"
  | "notifications"
  | "storage"
  | "appearance"
  | "business"
  | "emoji";

export interface SettingsSection {
  value: SectionId;
  icon: IconName;
  /** 0 is the profile button; 1 to 4 are the lists of the navigation. */
  group: 0 | 1 | 2 | 3 | 4;
  /** Shown only in a confirmed session. */
  confirmedOnly: boolean;
}

export const SETTINGS_SECTIONS: readonly SettingsSection[] = [
  { value: "profile", icon: "user", group: 0, confirmedOnly: true },
  { value: "account", icon: "key", group: 1, confirmedOnly: true },
  { value: "devices", icon: "devices", group: 1, confirmedOnly: false },
  { value: "privacy", icon: "eye", group: 2, confirmedOnly: false },
  { value: "people", icon: "users", group: 2, confirmedOnly: false },
  { value: "lock", icon: "lock", group: 2, confirmedOnly: false },
  { value: "notifications", icon: "bell", group: 3, confirmedOnly: false },
  { value: "storage", icon: "storage", group: 3, confirmedOnly: true },
  { value: "appearance", icon: "palette", group: 3, confirmedOnly: false },
  { value: "business", icon: "briefcase", group: 4, confirmedOnly: true },
  { value: "emoji", icon: "smile", group: 4, confirmedOnly: true },
];

export const SECTION_TEXTS = textTable({
  profile: { label: "Profile", hint: "Name, bio and photo" },
  account: { label: "Account", hint: "Username, password, authenticator, email" },
  devices: { label: "Devices", hint: "Logged-in devices and QR login" },
  privacy: { label: "Privacy and security", hint: "Who sees what, receipts, forwards" },
  people: { label: "Connections and blocked", hint: "People you’re connected with, and blocked" },
  lock: { label: "Passcode lock", hint: "Lock this device with a passcode" },
  notifications: { label: "Notifications and sounds", hint: "Push, sounds and badge" },
  storage: { label: "Data and storage", hint: "Space used and downloads" },
  appearance: { label: "Appearance", hint: "Theme, colour, text size, language" },
  business: { label: "Business", hint: "Hours, address, greeting and quick replies" },
  emoji: { label: "Custom emoji", hint: "Your emoji packs" },
});

export const NAV_GROUPS = [1, 2, 3, 4] as const;

export const isSectionId = (value: string): value is SectionId => SETTINGS_SECTIONS.some((section) => section.value === value);

/** The section shown: the chosen one, else the given one, else by whether this session is confirmed. */
export function shownSection(chosen: SectionId | null, initial: SectionId | undefined, confirmed: boolean): SectionId {
  return chosen ?? initial ?? (confirmed ? "profile" : "devices");
}
