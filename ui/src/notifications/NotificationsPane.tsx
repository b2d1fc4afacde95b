import { useEffect, useState } from "react";
import type { components } from "../../../docs/api/schema";
import { textTable, translate } from "../i18n";
import { SegmentedControl, Switch } from "../kit";
import "./notifications.css";
import { playTone } from "./play-tone";
import {
  currentSound,
  notificationPrefs,
  onNotificationPrefsChange,
  setNotificationPref,
  type NotificationPrefs,
} from "./prefs";
import type { PreviewMode } from "./show-notification";
import { ThisComputerSection } from "./ThisComputerSection";
import { SOUND_TONES } from "./tones";

export type PrivacySettings = components["schemas"]["PrivacySettings"];

export interface NotificationsPaneProps {
  /** Reads the account's privacy settings. */
  getPrivacy(): Promise<PrivacySettings>;
  /** Stores the whole privacy record; answers what the service kept. */
  putPrivacy(settings: PrivacySettings): Promise<PrivacySettings>;
}

const PREVIEW_LABELS = textTable({ hidden: "Nothing", sender: "Sender", full: "Sender and text" });
const PREVIEW_MODES: readonly PreviewMode[] = ["hidden", "sender", "full"];
const isPreviewMode = (value: string): value is PreviewMode => PREVIEW_MODES.some((mode) => mode === value);

const IN_APP_LABELS = textTable({
  inApp: "Show new messages from other chats",
  reactions: "Reactions to my messages",
  badgeMuted: "Count muted chats in the badge",
});
const IN_APP_SWITCHES = ["inApp", "reactions", "badgeMuted"] as const;

const failureText = (failure: unknown) =>
  failure instanceof Error && failure.message !== "" ? failure.message : translate("Something went wrong. Try again.");

/** The settings section "notifications": the push preview, the in-app switches, the sound and this computer. */
export function NotificationsPane({ getPrivacy, putPrivacy }: NotificationsPaneProps) {
  const [privacy, setPrivacy] = useState<PrivacySettings | null>(null);
  const [prefs, setPrefs] = useState<NotificationPrefs>(notificationPrefs);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    getPrivacy().then(
      (read) => live && setPrivacy(read),
      (failure: unknown) => live && setError(failureText(failure)),
    );
    const stop = onNotificationPrefsChange(setPrefs);
    return () => {
      live = false;
      stop();
    };
    // Read once, on opening.
  }, []);

  const choosePreview = async (value: string) => {
    if (!privacy || !isPreviewMode(value)) return;
    const before = privacy;
    const next = { ...privacy, notificationPreview: value };
    setPrivacy(next);
    try {
      setPrivacy(await putPrivacy(next));
    } catch (failure) {
      setError(failureText(failure));
      setPrivacy(before);
    }
  };

  const chooseSound = (value: string) => {
    const tone = SOUND_TONES.find((entry) => entry.id === value);
    if (!tone) return;
    void setNotificationPref("sound", tone.id);
    void playTone(tone.id, { preview: true });
  };

  return (
    <div className="tw-notifications">
      <section className="tw-settings-section" aria-label={translate("Push notifications")}>
        <h3 className="tw-settings-heading">{translate("When the app is closed")}</h3>
        <p className="tw-settings-muted">{translate("This browser can’t show notifications.")}</p>
        {privacy && (
          <div className="tw-settings-stack">
            <span>{translate("Notifications show")}</span>
            <SegmentedControl
              label={translate("Notifications show")}
              options={PREVIEW_MODES.map((mode) => ({ value: mode, label: translate(PREVIEW_LABELS[mode]) }))}
              value={privacy.notificationPreview ?? "sender"}
              onChange={choosePreview}
            />
          </div>
        )}
      </section>
      <section className="tw-settings-section">
        <h3 className="tw-settings-heading">{translate("In the app")}</h3>
        {IN_APP_SWITCHES.map((key) => (
          <div className="tw-settings-row" key={key}>
            <span>{translate(IN_APP_LABELS[key])}</span>
            <Switch
              label={translate(IN_APP_LABELS[key])}
              checked={prefs[key]}
              onChange={(on) => void setNotificationPref(key, on)}
            />
          </div>
        ))}
      </section>
      <section className="tw-settings-section">
        <h3 className="tw-settings-heading">{translate("Sound")}</h3>
        <SegmentedControl
          label={translate("Notification sound")}
          options={SOUND_TONES.map((tone) => ({ value: tone.id, label: translate(tone.label) }))}
          value={currentSound()}
          onChange={chooseSound}
        />
        <p className="tw-settings-muted">{translate("Plays with new messages.")}</p>
      </section>
      <ThisComputerSection />
      {error && (
        <p className="tw-settings-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
