import { AppearancePane } from "../appearance/AppearancePane";
import { StorageSettings } from "../attachments/StorageSettings";
import { BusinessEditor } from "../business/BusinessEditor";
import { EmojiPacksPane } from "../emoji/EmojiPacksPane";
import { getPrivacy, putPrivacy } from "../engine";
import { NotificationsPane } from "../notifications/NotificationsPane";
import { PasscodeSettings } from "../vault/PasscodeSettings";
import { AccountPane } from "./AccountPane";
import { DevicesPane } from "./DevicesPane";
import { PeoplePane } from "./PeoplePane";
import { PrivacyPane } from "./PrivacyPane";
import { ProfileSection } from "./ProfileSection";
import type { SectionId } from "./sections";
import { SettingsShell, type SettingsPanes } from "./SettingsShell";

export interface SettingsViewProps {
  userId: string;
  /** The user name, without "@". */
  username: string;
  /** Whether this session has been confirmed from another device of the account. */
  confirmed: boolean;
  /** The section to open with; by default the profile, or the devices before the session is confirmed. */
  initialSection?: SectionId;
  /** Back to the chats. */
  onBack(): void;
  onSignOut(): void;
  /** The account was deleted and this device cleared; the page goes to "/". */
  onDeleted(): void;
  onUsernameChanged(newName: string): void;
}

/** The settings screen with the pane of every section. */
export function SettingsView({ userId, username, confirmed, initialSection, onBack, onSignOut, onDeleted, onUsernameChanged }: SettingsViewProps) {
  const panes: SettingsPanes = {
    profile: () => <ProfileSection userId={userId} username={username} />,
    account: () => <AccountPane onDeleted={onDeleted} onRenamed={onUsernameChanged} />,
    devices: ({ ttlDays }) => <DevicesPane ttlDays={ttlDays} confirmed={confirmed} userId={userId} />,
    privacy: () => <PrivacyPane userId={userId} />,
    people: () => <PeoplePane />,
    lock: () => <PasscodeSettings />,
    notifications: () => <NotificationsPane getPrivacy={getPrivacy} putPrivacy={putPrivacy} />,
    storage: () => <StorageSettings />,
    appearance: () => <AppearancePane />,
    business: () => <BusinessEditor />,
    emoji: () => <EmojiPacksPane />,
  };
  return (
    <SettingsShell
      userId={userId}
      username={username}
      confirmed={confirmed}
      initialSection={initialSection}
      panes={panes}
      onBack={onBack}
      onSignOut={onSignOut}
    />
  );
}
